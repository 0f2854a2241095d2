/** Failure of a package operation; the message is the lower-case code callers translate. */
export class PptxError extends Error {
  constructor(readonly code: string) {
    super(code);
    this.name = 'PptxError';
  }
}
