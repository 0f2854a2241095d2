// Every failure of the client is an ApiError whose message is one short string: the
// service's lower-case error code, a status text, or one of the client's own codes.
export class ApiError extends Error {
  constructor(
    readonly code: string,
    readonly status?: number,
  ) {
    super(code);
    this.name = 'ApiError';
  }
}

// The code of a client or service failure; null for anything else (a fault of the program),
// so callers branch on the code and never on a message's wording.
export function apiErrorCode(error: unknown): string | null {
  return error instanceof ApiError ? error.code : null;
}

export function errorMessageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return String(error);
}
