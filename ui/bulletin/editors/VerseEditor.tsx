// The verse of the week: typed here by a manager, or written by the pastor through an invitation.
import { messageForFailure } from '../../api';
import { useTranslate, type MessageKey } from '../../i18n';
import type { BulletinEditing } from './context';
import { Hint } from './controls';
import { setInviteLink, useInviteSender } from './invitationSending';
import { InviteLinkBox } from './InviteLinkBox';

type Props = { readonly editing: BulletinEditing };

async function clearVerseEmail(editing: BulletinEditing, t: (key: MessageKey) => string): Promise<void> {
  editing.clearError();
  editing.updateRecord({ ...editing.record, versePastorEmail: '' });
  try {
    editing.acceptRecord(await editing.patch({ versePastorEmail: '' }));
    setInviteLink(editing.record.id, 'verse_of_week', null);
    editing.showSuccess('bulletin.versePastorEmailCleared');
  } catch (error) {
    editing.showError(messageForFailure(error, 'update_failed', (key) => t(key as MessageKey)));
  }
}

export function VerseEditor({ editing }: Props) {
  const t = useTranslate();
  const { record } = editing;
  const { sending, sent, send } = useInviteSender(editing, 'verse_of_week');
  if (!editing.canManage) {
    return (
      <div className="editor" data-testid="verse-readonly">
        <span className="field-label">{t('bulletin.verseOfWeek')}</span>
        {record.verseOfWeek.trim() ? (
          <p className="verse-text">{record.verseOfWeek}</p>
        ) : (
          <p className="editor-empty">{t('bulletin.verseAwaitingPastor')}</p>
        )}
      </div>
    );
  }
  const noEmail = !record.versePastorEmail.trim();
  return (
    <div className="editor">
      <Hint>{t('bulletin.versePastorInviteSectionIntro')}</Hint>
      <label className="field">
        <span className="field-label">{t('bulletin.verseInlineEditLabel')}</span>
        <textarea
          rows={4}
          data-testid="verse-text"
          value={record.verseOfWeek}
          placeholder={t('bulletin.versePastorInviteLandingPlaceholder')}
          disabled={editing.fullSaveRunning === true}
          onChange={(event) => editing.setField('verseOfWeek', event.target.value)}
        />
      </label>
      <Hint>{t('bulletin.verseInlineEditHint')}</Hint>
      <label className="field">
        <span className="field-label">{t('bulletin.pastorInviteEmail')}</span>
        <input
          type="email"
          data-testid="verse-email"
          value={record.versePastorEmail}
          placeholder={t('bulletin.pastorInviteEmailPlaceholder')}
          onChange={(event) => editing.setField('versePastorEmail', event.target.value)}
        />
      </label>
      <div className="editor-actions">
        <button
          type="button"
          className="button button--primary"
          data-testid="verse-send"
          disabled={noEmail || sending}
          onClick={() => void send()}
        >
          {sending ? t('bulletin.pastorInviteSending') : t('bulletin.versePastorInviteSendNow')}
        </button>
        <button
          type="button"
          className="button"
          data-testid="verse-clear"
          disabled={noEmail || sending}
          onClick={() => void clearVerseEmail(editing, t)}
        >
          {t('bulletin.versePastorEmailClear')}
        </button>
      </div>
      {sent && (
        <p className="notice notice--success" role="status" data-testid="invite-sent">
          {sent}
        </p>
      )}
      <InviteLinkBox editing={editing} section="verse_of_week" />
      <Hint>{t('bulletin.versePastorInviteScheduleHint')}</Hint>
    </div>
  );
}
