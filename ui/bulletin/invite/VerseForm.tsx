// The verse of the week as the pastor writes it through the invitation link.
import { useState } from 'react';
import { ApiError } from '../../api';
import { useTranslate } from '../../i18n';
import { submitInviteVerse, type InvitationView } from '../editors';
import { InviteLines } from './InviteCard';
import { useFailureText } from './useInvitation';

export function VerseForm({
  token,
  view,
  rows,
  hintKey,
  reload,
}: {
  readonly token: string;
  readonly view: InvitationView;
  readonly rows: number;
  readonly hintKey: 'bulletin.versePastorInviteLandingSlideHint' | 'bulletin.pastorInviteLandingRevisitHint';
  readonly reload: () => Promise<void>;
}) {
  const t = useTranslate();
  const failure = useFailureText();
  const [text, setText] = useState(view.verseOfWeek);
  const [busy, setBusy] = useState(false);
  const [success, setSuccess] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const submit = async () => {
    setSuccess(null);
    setError(null);
    const verse = text.trim();
    if (!verse) {
      setError(failure(new ApiError('verse_required'), 'verse_required'));
      return;
    }
    setBusy(true);
    try {
      await submitInviteVerse(token, verse);
      await reload();
      setSuccess(t('bulletin.versePastorInviteLandingSubmittedKeepEditing'));
    } catch (e) {
      setError(failure(e, 'update_failed'));
    } finally {
      setBusy(false);
    }
  };
  const label = busy
    ? t('bulletin.versePastorInviteLandingSubmitting')
    : view.verseOfWeek.trim()
      ? t('bulletin.versePastorInviteLandingUpdate')
      : t('bulletin.versePastorInviteLandingSubmit');
  return (
    <div className="invite-form">
      <p>{t('bulletin.versePastorInviteLandingIntroSimple', { date: view.serviceDate })}</p>
      <p className="invite-hint">{t(hintKey)}</p>
      <label className="invite-field">
        <span className="invite-field__label">{t('bulletin.versePastorInviteLandingBodyLabel')}</span>
        <textarea
          rows={rows}
          value={text}
          data-testid="invite-verse"
          placeholder={t('bulletin.versePastorInviteLandingPlaceholder')}
          onChange={(event) => {
            setText(event.target.value);
            setSuccess(null);
          }}
        />
      </label>
      <div className="invite-actions">
        <button
          type="button"
          className="button button--primary"
          data-testid="invite-verse-submit"
          disabled={busy || !text.trim()}
          onClick={() => void submit()}
        >
          {label}
        </button>
      </div>
      <InviteLines success={success} error={error} />
    </div>
  );
}
