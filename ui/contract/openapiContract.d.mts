/** One request and the reply the service gave it. */
export type Exchange = { method: string; path: string; status: number; body: string };

/** A request as the interface sends it; `body` is null without one. */
export type SentRequest = { method: string; path: string; body: string | null };

export type Contract = {
  document: Record<string, unknown>;
  /** What is wrong with the reply by the API description; empty when it matches. */
  checkReply(exchange: Exchange): string[];
  /** What is wrong with the request body by the API description; empty when it matches. */
  checkRequest(request: SentRequest): string[];
  /** The described path (such as `/trades/{id}`) of a path below the API root. */
  templateOf(path: string): string | undefined;
};

export const API_ROOT: string;
export const DOCUMENT_PATH: string;
export function loadContract(documentPath?: string): Contract;
