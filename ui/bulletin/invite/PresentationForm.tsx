// The generic section page: one presentation file that becomes the section's appended slides.
import { useRef, useState } from 'react';
import { ApiError } from '../../api';
import { useTranslate } from '../../i18n';
import { isPresentationName, PRESENTATION_ACCEPT, uploadInviteFile, type InvitationView } from '../editors';
import { CurrentFile, InviteLines } from './InviteCard';
import { useFailureText } from './useInvitation';

export function PresentationForm({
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
  const [file, setFile] = useState<File | null>(null);
  const [busy, setBusy] = useState(false);
  const [success, setSuccess] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const upload = async () => {
    if (!file) return;
    setSuccess(null);
    setError(null);
    if (!isPresentationName(file.name)) {
      setError(failure(new ApiError('invalid_pptx'), 'invalid_pptx'));
      return;
    }
    setBusy(true);
    try {
      await uploadInviteFile(token, file);
      await reload();
      setFile(null);
      if (picker.current) picker.current.value = '';
      setSuccess(t('bulletin.pastorInviteLandingUploadedKeepEditing'));
    } catch (e) {
      setError(failure(e, 'upload_failed'));
    } finally {
      setBusy(false);
    }
  };
  const replacing = view.hasPptxOverride;
  return (
    <div className="invite-form">
      <p>{t('bulletin.pastorInviteLandingIntroSimple', { date: view.serviceDate })}</p>
      <p className="invite-hint">{t('bulletin.pastorInviteLandingRevisitHint')}</p>
      <CurrentFile token={token} view={view} />
      <label className="invite-field">
        <span className="invite-field__label">
          {replacing ? t('bulletin.pastorInviteLandingReplaceFile') : t('bulletin.pastorInviteLandingChooseFile')}
        </span>
        <input
          ref={picker}
          type="file"
          accept={PRESENTATION_ACCEPT}
          data-testid="invite-file-input"
          disabled={busy}
          onChange={(event) => setFile(event.target.files?.[0] ?? null)}
        />
      </label>
      <div className="invite-actions">
        <button
          type="button"
          className="button button--primary"
          data-testid="invite-upload"
          disabled={busy || !file}
          onClick={() => void upload()}
        >
          {busy
            ? t('bulletin.pastorInviteLandingUploading')
            : replacing
              ? t('bulletin.pastorInviteLandingReplace')
              : t('bulletin.pastorInviteLandingUpload')}
        </button>
      </div>
      <InviteLines success={success} error={error} />
    </div>
  );
}
