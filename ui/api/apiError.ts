import type { components } from './schema.generated';

/** One refused field of a validation reply: its path ("legs[0].price") and the service's reason. */
export type FieldError = components['schemas']['FieldError'];

/** A failure reply of the journal service: its status, the text meant for the user and the refused fields. */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly status: number;
  readonly fieldErrors: readonly FieldError[];

  constructor(status: number, message: string, fieldErrors: readonly FieldError[] = []) {
    super(message);
    this.status = status;
    this.fieldErrors = fieldErrors;
  }
}

type ProblemBody = {
  detail?: unknown;
  errors?: unknown;
  title?: unknown;
};

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function joinedErrorMessages(errors: unknown): string | undefined {
  if (!Array.isArray(errors) || errors.length === 0) return undefined;
  return errors
    .map((item: unknown) => {
      const message = typeof item === 'object' && item !== null ? (item as { message?: unknown }).message : undefined;
      return typeof message === 'string' ? message : '';
    })
    .join(', ');
}

function parseProblem(text: string): ProblemBody | undefined {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null ? (value as ProblemBody) : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The user-facing message of a failure reply body: `detail`, else the joined
 * `message`s of `errors`, else `title`, else the body as it came.
 */
export function extractErrorMessage(text: string): string {
  if (text === '') return '';
  const problem = parseProblem(text);
  if (problem === undefined) return text;
  return nonEmptyText(problem.detail) ?? joinedErrorMessages(problem.errors) ?? nonEmptyText(problem.title) ?? text;
}

/** The `errors` of a failure reply body that name a field and a reason; anything else is left out. */
export function extractFieldErrors(text: string): FieldError[] {
  const errors = parseProblem(text)?.errors;
  if (!Array.isArray(errors)) return [];
  return errors.flatMap((item: unknown) => {
    if (typeof item !== 'object' || item === null) return [];
    const { field, message } = item as { field?: unknown; message?: unknown };
    return typeof field === 'string' && typeof message === 'string' ? [{ field, message }] : [];
  });
}
