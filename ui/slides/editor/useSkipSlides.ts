// Skipping slides with the confirmation the slide list asks for: the current slide, or in batch
// mode the chosen ones, never the last slide nor a file's last stored slide.
import { useTranslate } from '../../i18n';
import type { EditorSession } from './session';
import { batchSkipRefusal, canSkip, focusAfterSkip, withoutSlides } from './slideList';

const REFUSALS = { none: 'ppt.batchSkipNone', all: 'ppt.batchSkipAll', fileLast: 'ppt.batchSkipFileLast' } as const;

export function useSkipSlides(session: EditorSession, locked: boolean) {
  const t = useTranslate();
  const confirmed = (text: string) => window.confirm(`${t('preview.confirmSkipTitle')}\n\n${text}`);

  const current = () => {
    const s = session.getState();
    if (locked || !canSkip(session.entries, s.focus)) return;
    if (!confirmed(t('preview.confirmSkipSingle', { n: s.focus + 1 }))) return;
    const next = session.entries.filter((_, i) => i !== s.focus);
    session.changeEntries(next, { focus: focusAfterSkip(s.focus, s.focus, next.length), selected: null });
  };

  const batch = () => {
    const chosen = session.getState().batch ?? new Set<string>();
    const refusal = batchSkipRefusal(session.entries, chosen);
    if (refusal) {
      window.alert(t(REFUSALS[refusal]));
      return;
    }
    if (!confirmed(t('preview.confirmSkipBatch', { count: chosen.size }))) return;
    session.changeEntries(withoutSlides(session.entries, chosen), { batch: new Set(), selected: null });
  };

  return { current, batch, fromKeyboard: () => (session.getState().batch ? batch() : current()) };
}
