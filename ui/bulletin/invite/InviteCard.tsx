// The frame of every invitee screen: a centred card with its heading, the loading line or the
// error text, and the form once the invitation is read.
import type { ReactNode } from 'react';
import { useTranslate } from '../../i18n';
import type { InvitationState } from './useInvitation';
import { inviteFileUrl, type InvitationView } from '../editors';
import './invite.css';

export function InviteCard({
  title,
  cross,
  state,
  children,
}: {
  readonly title: string;
  readonly cross: boolean;
  readonly state: InvitationState;
  readonly children: (view: InvitationView) => ReactNode;
}) {
  const t = useTranslate();
  return (
    <main className="invite-page">
      <section className="invite-card" data-testid="invite-card">
        {cross && (
          <div className="invite-card__cross" aria-hidden="true">
            ✝
          </div>
        )}
        <h1 className="invite-card__title">{title}</h1>
        {state.kind === 'loading' && <p className="invite-card__status">{t('bulletin.pastorInviteLandingLoading')}</p>}
        {state.kind === 'error' && (
          <p className="notice notice--error" role="alert" data-testid="invite-error">
            {state.message}
          </p>
        )}
        {state.kind === 'ready' && children(state.view)}
      </section>
    </main>
  );
}

/** The success and error lines of an action. */
export function InviteLines({ success, error }: { readonly success: string | null; readonly error: string | null }) {
  return (
    <>
      {success && (
        <p className="notice notice--success" role="status" data-testid="invite-success">
          {success}
        </p>
      )}
      {error && (
        <p className="notice notice--error" role="alert" data-testid="invite-action-error">
          {error}
        </p>
      )}
    </>
  );
}

/** The section's current presentation, or the note that there is none yet. */
export function CurrentFile({ token, view }: { readonly token: string; readonly view: InvitationView }) {
  const t = useTranslate();
  if (!view.hasPptxOverride) return <p className="invite-hint">{t('bulletin.pastorInviteLandingNoFileYet')}</p>;
  return (
    <div className="invite-current" data-testid="invite-current">
      <span className="invite-field__label">{t('bulletin.pastorInviteLandingCurrentFile')}</span>
      <span>{view.pptxFileName || t('bulletin.pastorInviteLandingHasOverride')}</span>
      {view.pptxUploadedAt && (
        <span className="invite-hint">
          {t('bulletin.pastorInviteLandingUploadedAt', { time: new Date(view.pptxUploadedAt).toLocaleString() })}
        </span>
      )}
      <a className="button button--quiet" href={inviteFileUrl(token)} download={view.pptxFileName || undefined}>
        {t('bulletin.pastorInviteLandingDownload')}
      </a>
    </div>
  );
}
