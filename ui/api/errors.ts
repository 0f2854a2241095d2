// Every failure of the client is an ApiError whose message is one short string: the
// service's lower-case error code, a status text, or one of the client's own codes.
export class ApiError extends Error {
  constructor(
    code: string,
    readonly status?: number,
  ) {
    super(code);
    this.name = 'ApiError';
  }
}

export function errorMessageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return String(error);
}
