// The preacher's upload page: the section's files with download and delete, and several files
// sent one after another.
import { useRef, useState } from 'react';
import { ApiError } from '../../api';
import { useTranslate } from '../../i18n';
import {
  ATTACHMENT_ACCEPT,
  deleteInviteAttachment,
  inviteFileUrl,
  isAttachmentName,
  uploadInSequence,
  uploadInviteFile,
  type InvitationView,
} from '../editors';
import { CurrentFile, InviteLines } from './InviteCard';
import { useFailureText } from './useInvitation';

export function MessageForm({
  token,
  view,
  reload,
}: {
  readonly token: string;
  readonly view: InvitationView;
  readonly reload: () => Promise<void>;
}) {
  const t = useTranslate();
  const failure = useFailureText();
  const picker = useRef<HTMLInputElement>(null);
  const [files, setFiles] = useState<File[]>([]);
  const [uploading, setUploading] = useState(false);
  const [deleting, setDeleting] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const upload = async () => {
    setSuccess(null);
    setError(null);
    if (files.some((f) => !isAttachmentName(f.name))) {
      setError(failure(new ApiError('invalid_attachment_type'), 'invalid_attachment_type'));
      return;
    }
    setUploading(true);
    try {
      await uploadInSequence(files, undefined, (file) => uploadInviteFile(token, file));
      await reload();
      setFiles([]);
      if (picker.current) picker.current.value = '';
      setSuccess(t('bulletin.pastorInviteLandingUploaded'));
    } catch (e) {
      setError(failure(e, 'upload_failed'));
    } finally {
      setUploading(false);
    }
  };
  const remove = async (blobId: string) => {
    setSuccess(null);
    setError(null);
    setDeleting(blobId);
    try {
      await deleteInviteAttachment(token, blobId);
      await reload();
      setSuccess(t('bulletin.messageAttachmentDeleted'));
    } catch (e) {
      setError(failure(e, 'delete_failed'));
    } finally {
      setDeleting(null);
    }
  };

  return (
    <div className="invite-form">
      <p>{t('bulletin.pastorInviteLandingIntroSimple', { date: view.serviceDate })}</p>
      <p className="invite-hint">{t('bulletin.pastorInviteLandingSlideHint')}</p>
      <p className="invite-hint">{t('bulletin.pastorInviteLandingRevisitHint')}</p>
      {view.attachments.length > 0 ? (
        <ul className="invite-files" data-testid="invite-files">
          {view.attachments.map((a) => (
            <li key={a.blobId} className="invite-file">
              <span className="invite-file__name">{a.fileName}</span>
              {a.blobId === view.pptxBlobId && (
                <span className="invite-badge">{t('bulletin.messageAttachmentSlideBadge')}</span>
              )}
              <a className="button button--quiet" href={inviteFileUrl(token, a.blobId)} download={a.fileName}>
                {t('bulletin.messageAttachmentDownload')}
              </a>
              <button
                type="button"
                className="button button--danger"
                disabled={uploading || deleting !== null}
                onClick={() => void remove(a.blobId)}
              >
                {deleting === a.blobId
                  ? t('bulletin.messageAttachmentDeleting')
                  : t('bulletin.messageAttachmentDelete')}
              </button>
            </li>
          ))}
        </ul>
      ) : (
        <CurrentFile token={token} view={view} />
      )}
      <label className="invite-field">
        <span className="invite-field__label">{t('bulletin.pastorInviteLandingChooseFiles')}</span>
        <input
          ref={picker}
          type="file"
          multiple
          accept={ATTACHMENT_ACCEPT}
          data-testid="invite-files-input"
          disabled={uploading}
          onChange={(event) => setFiles(Array.from(event.target.files ?? []))}
        />
      </label>
      {files.length > 0 && (
        <p className="invite-hint">{t('bulletin.pastorInviteLandingSelectedCount', { count: files.length })}</p>
      )}
      <div className="invite-actions">
        <button
          type="button"
          className="button button--primary"
          data-testid="invite-upload"
          disabled={uploading || files.length === 0}
          onClick={() => void upload()}
        >
          {uploading ? t('bulletin.pastorInviteLandingUploading') : t('bulletin.pastorInviteLandingUploadFiles')}
        </button>
      </div>
      <InviteLines success={success} error={error} />
    </div>
  );
}
