// What a tab reports to the screen's two lines. Every operation clears both when it starts.
export interface StatusLines {
  clear(): void;
  fail(error: unknown, fallbackCode: string): void;
  succeed(text: string): void;
}
