/** A failure reply of the journal service: its status and the text meant for the user. */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly status: number;

  constructor(status: number, message: string) {
    super(message);
    this.status = status;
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
