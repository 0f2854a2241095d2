import { messageForError } from '../api';
import type { MessageKey, MessageValues, Translate } from '../i18n';
import type { UpdatePhase } from './updates';

// Where the settings screen's update check stands.
export type UpdateState =
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'installing'; phase: UpdatePhase; version: string }
  | { kind: 'latest' }
  | { kind: 'unsupported' }
  | { kind: 'failed'; error: unknown }
  | { kind: 'rollingBack'; version: string }
  | { kind: 'rollbackFailed'; error: unknown };

// The banner of the automatic loop: none, a phase with its version, or a failure.
export type BannerState = { kind: 'none' } | { kind: UpdatePhase; version: string } | { kind: 'failed' };

export const PHASE_TEXT: Readonly<Record<UpdatePhase, MessageKey>> = {
  downloading: 'app.updateDownloading',
  installing: 'app.updateInstalling',
};

export interface StatusLine {
  text: string;
  error: boolean;
}

const FIXED_TEXT: Partial<Record<UpdateState['kind'], MessageKey>> = {
  checking: 'settings.updateChecking',
  latest: 'settings.updateLatest',
  unsupported: 'settings.updateUnsupported',
};

// The host's failures carry a code beside an English sentence: the code's own text where the
// tables have one.
function failureText(error: unknown, t: Translate): string {
  const code = (error as { code?: unknown } | null)?.code;
  if (typeof code === 'string') {
    const text = messageForError(code, t);
    if (text !== code) return text;
  }
  return messageForError(error, t);
}

// The status line under the update buttons; null while idle.
export function updateStatusLine(state: UpdateState, t: Translate): StatusLine | null {
  const line = (key: MessageKey, values?: MessageValues, error = false) => ({ text: t(key, values), error });
  switch (state.kind) {
    case 'idle':
      return null;
    case 'installing':
      return line(PHASE_TEXT[state.phase], { version: state.version });
    case 'failed':
      return line('settings.updateFailed', { message: failureText(state.error, t) }, true);
    case 'rollingBack':
      return line('settings.updateRollingBack', { version: state.version });
    case 'rollbackFailed':
      return line('settings.updateRollbackFailed', { message: failureText(state.error, t) }, true);
    default:
      return line(FIXED_TEXT[state.kind]!);
  }
}

export const isBusy = (state: UpdateState) =>
  state.kind === 'checking' || state.kind === 'installing' || state.kind === 'rollingBack';
