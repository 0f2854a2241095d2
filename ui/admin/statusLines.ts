import type { MessageKey, MessageValues } from '../i18n';

// What a tab reports to the screen's two lines. Every operation clears both when it starts.
// Lines hold what happened, not its wording, so a change of language rewords them in place.
export interface StatusLines {
  clear(): void;
  fail(error: unknown, fallbackCode: string): void;
  succeed(key: MessageKey, values?: MessageValues): void;
}
