// The Sunday message: the section's files with the appended presentation, the slides of that
// presentation beside them, and the invitation that lets the preacher upload them himself.
import { useMemo, useRef, useState } from 'react';
import { fetchStoredFile, messageForFailure, revealSavedFile, saveDownloadedFile } from '../../api';
import { useTranslate, type MessageKey } from '../../i18n';
import type { SectionAttachment } from '../record';
import type { BulletinEditing } from './context';
import { EditorActions, Hint } from './controls';
import { useInviteSender } from './invitationSending';
import { InviteLinkBox } from './InviteLinkBox';
import { allAttachments, deleteMessageFile, lastPresentation, uploadMessageFiles } from './messageAttachments';
import { MessagePreview, type PreviewSource } from './MessagePreview';
import { ATTACHMENT_ACCEPT } from './sectionFiles';
import './message.css';

type Props = { readonly editing: BulletinEditing };
type Busy = 'upload' | 'restore' | { delete: string } | null;

function AttachmentRow({
  file,
  appended,
  canDelete,
  deleting,
  disabled,
  onDownload,
  onDelete,
}: {
  readonly file: SectionAttachment;
  readonly appended: boolean;
  readonly canDelete: boolean;
  readonly deleting: boolean;
  readonly disabled: boolean;
  readonly onDownload: () => void;
  readonly onDelete: () => void;
}) {
  const t = useTranslate();
  return (
    <li className="message-file" data-testid="message-file">
      <span className="message-file__name">{file.fileName}</span>
      {appended && <span className="message-file__badge">{t('bulletin.messageAttachmentSlideBadge')}</span>}
      {file.uploadedAt && <span className="editor-hint">{new Date(file.uploadedAt).toLocaleString()}</span>}
      <button type="button" className="button button--quiet" onClick={onDownload}>
        {t('bulletin.messageAttachmentDownload')}
      </button>
      {canDelete && (
        <button type="button" className="button button--danger" disabled={disabled} onClick={onDelete}>
          {deleting ? t('bulletin.messageAttachmentDeleting') : t('bulletin.messageAttachmentDelete')}
        </button>
      )}
    </li>
  );
}

export function MessageEditor({ editing }: Props) {
  const t = useTranslate();
  const failure = (error: unknown, code: string) => messageForFailure(error, code, (key) => t(key as MessageKey));
  const { record, canManage } = editing;
  const picker = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState<Busy>(null);
  const [ownError, setOwnError] = useState<string | null>(null);
  const [localDeck, setLocalDeck] = useState<File | null>(null);
  const { sending, sent, send } = useInviteSender(editing, 'message');
  const files = record.sectionAttachments.message ?? [];
  const appended = record.sectionPptxOverrides.message ?? '';
  const source = useMemo<PreviewSource>(
    () => (localDeck ? { kind: 'local', file: localDeck } : appended ? { kind: 'blob', blobId: appended } : null),
    [localDeck, appended],
  );

  const upload = async (chosen: File[]) => {
    setOwnError(null);
    editing.clearError();
    if (picker.current) picker.current.value = '';
    if (chosen.length === 0) return;
    if (!allAttachments(chosen)) {
      setOwnError(t('bulletin.messageAttachmentInvalidType'));
      return;
    }
    setLocalDeck(lastPresentation(chosen));
    setBusy('upload');
    try {
      editing.acceptRecord(await uploadMessageFiles(record, chosen));
      editing.showSuccess('bulletin.editSlidesSaved');
      editing.refreshPreview(280);
    } catch (error) {
      editing.showError(failure(error, 'upload_failed'));
    } finally {
      setLocalDeck(null);
      setBusy(null);
    }
  };
  const remove = async (blobId: string) => {
    editing.clearError();
    setBusy({ delete: blobId });
    try {
      editing.acceptRecord(await deleteMessageFile(record, blobId));
      editing.showSuccess('bulletin.editSlidesSaved');
      editing.refreshPreview();
    } catch (error) {
      editing.showError(failure(error, 'delete_failed'));
    } finally {
      setBusy(null);
    }
  };
  const download = async (file: SectionAttachment) => {
    setOwnError(null);
    try {
      const path = await saveDownloadedFile(await fetchStoredFile(file.blobId), file.fileName || 'download');
      if (path) await revealSavedFile(path);
    } catch (error) {
      setOwnError(failure(error, 'download_failed'));
    }
  };
  const restore = async () => {
    setBusy('restore');
    try {
      await editing.restoreSectionSlides?.('message');
    } catch {
      // The workspace shows the failure in its error line.
    } finally {
      setBusy(null);
    }
  };

  return (
    <div className="message-editor">
      <div className="editor message-editor__main">
        <h3 className="editor-group__title">{t('bulletin.messageAttachmentsTitle')}</h3>
        <Hint>{t('bulletin.messageAttachmentsHint')}</Hint>
        <Hint>{t('bulletin.messagePptxPreviewHint')}</Hint>
        {files.length === 0 ? (
          <p className="editor-empty">{t('bulletin.messageAttachmentsEmpty')}</p>
        ) : (
          <ul className="message-files">
            {files.map((file) => (
              <AttachmentRow
                key={file.blobId}
                file={file}
                appended={file.blobId === appended}
                canDelete={canManage}
                deleting={typeof busy === 'object' && busy?.delete === file.blobId}
                disabled={busy !== null}
                onDownload={() => void download(file)}
                onDelete={() => void remove(file.blobId)}
              />
            ))}
          </ul>
        )}
        {appended && <p className="editor-hint">{t('bulletin.editSlidesAppendedHint')}</p>}
        {ownError && (
          <p className="notice notice--error" role="alert" data-testid="message-error">
            {ownError}
          </p>
        )}
        {canManage && (
          <EditorActions>
            <input
              ref={picker}
              type="file"
              multiple
              hidden
              accept={ATTACHMENT_ACCEPT}
              data-testid="message-files-input"
              onChange={(event) => void upload(Array.from(event.target.files ?? []))}
            />
            <button
              type="button"
              className="button button--primary"
              disabled={busy !== null}
              onClick={() => picker.current?.click()}
            >
              {busy === 'upload' ? t('bulletin.messageAttachmentsUploading') : t('bulletin.messageAttachmentsUpload')}
            </button>
            <button
              type="button"
              className="button"
              disabled={busy !== null}
              onClick={() => editing.editSlides?.('message')}
            >
              {t('bulletin.editSlides')}
            </button>
            {appended && (
              <button type="button" className="button" disabled={busy !== null} onClick={() => void restore()}>
                {busy === 'restore' ? t('bulletin.editSlidesResetting') : t('bulletin.editSlidesReset')}
              </button>
            )}
          </EditorActions>
        )}
        {canManage && (
          <div className="editor-group" data-testid="message-invite">
            <h3 className="editor-group__title">{t('bulletin.messagePastorInviteTitle')}</h3>
            <Hint>{t('bulletin.pastorInviteSectionIntro')}</Hint>
            <label className="field">
              <span className="field-label">{t('bulletin.pastorInviteEmail')}</span>
              <input
                type="email"
                data-testid="message-email"
                value={record.messagePastorEmail}
                placeholder={t('bulletin.pastorInviteEmailPlaceholder')}
                disabled={sending || busy === 'upload'}
                onChange={(event) => editing.setField('messagePastorEmail', event.target.value)}
              />
            </label>
            <EditorActions>
              <button
                type="button"
                className="button button--primary"
                data-testid="message-send"
                disabled={sending || !record.messagePastorEmail.trim()}
                onClick={() => void send()}
              >
                {sending ? t('bulletin.pastorInviteSending') : t('bulletin.pastorInviteSendNow')}
              </button>
            </EditorActions>
            {sent && (
              <p className="notice notice--success" role="status" data-testid="invite-sent">
                {sent}
              </p>
            )}
            <InviteLinkBox editing={editing} section="message" />
            <Hint>{t('bulletin.pastorInviteScheduleHint')}</Hint>
          </div>
        )}
      </div>
      <MessagePreview source={source} />
    </div>
  );
}
