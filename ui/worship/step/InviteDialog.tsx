// Inviting a worship team member: pick one from a searchable list, send the e-mail, and keep
// the link to hand.
import { useEffect, useRef, useState } from 'react';
import { getHost, messageForFailure, openExternal } from '../../api';
import { useTranslate } from '../../i18n';
import { worshipTeamMembers, type BulletinPlaylist, type InviteAnswer, type WorshipMember } from '../api';
import { Modal } from '../Modal';

const CLOSE_LIST_MS = 120;
const nameOf = (m: WorshipMember) => m.displayName.trim() || m.email;

export function matchingMembers(members: readonly WorshipMember[], text: string): WorshipMember[] {
  const q = text.trim().toLowerCase();
  return members.filter((m) => !q || m.displayName.toLowerCase().includes(q) || m.email.toLowerCase().includes(q));
}

export function InviteDialog(props: {
  readonly target: BulletinPlaylist;
  readonly link: string;
  onSent(answer: InviteAnswer): void;
  onClose(): void;
}) {
  const t = useTranslate();
  const [members, setMembers] = useState<WorshipMember[] | null>(null);
  const [text, setText] = useState('');
  const [picked, setPicked] = useState<WorshipMember | null>(null);
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const closing = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => {
    worshipTeamMembers()
      .then(setMembers)
      .catch((cause) => {
        setMembers([]);
        setError(messageForFailure(cause, 'load_failed', t));
      });
    return () => clearTimeout(closing.current);
  }, [t]);

  const shown = matchingMembers(members ?? [], text);
  const pick = (m: WorshipMember) => {
    setPicked(m);
    setText(`${nameOf(m)}  ${m.email}`);
    setOpen(false);
  };
  const send = async () => {
    if (!picked) return;
    setSending(true);
    setError(null);
    try {
      const answer = await props.target.invite([picked.id]);
      props.onSent(answer);
      if (answer.emailError) setError(messageForFailure(answer.emailError, 'email_send_failed', t));
    } catch (cause) {
      setError(messageForFailure(cause, 'email_send_failed', t));
    } finally {
      setSending(false);
    }
  };

  return (
    <Modal label={t('bulletin.worshipInviteSectionTitle')} onClose={props.onClose}>
      <div className="worship-modal__head">
        <h2>{t('bulletin.worshipInviteSectionTitle')}</h2>
      </div>
      <div className="stack">
        <p className="muted">{t('bulletin.worshipInviteSectionHint')}</p>
        {members === null && <p className="muted">{t('bulletin.worshipInviteLoadingMembers')}</p>}
        {members?.length === 0 && !error && <p className="muted">{t('bulletin.worshipInviteNoMembers')}</p>}
        {members && members.length > 0 && (
          <label className="stack combo">
            <span>{t('bulletin.worshipInvitePickMembers')}</span>
            <input
              className="input"
              role="combobox"
              aria-expanded={open}
              placeholder={t('bulletin.worshipInviteSearchPlaceholder')}
              value={text}
              onFocus={() => setOpen(true)}
              onBlur={() => (closing.current = setTimeout(() => setOpen(false), CLOSE_LIST_MS))}
              onChange={(event) => {
                setText(event.target.value);
                setPicked(null);
                setHighlight(0);
                setOpen(true);
              }}
              onKeyDown={(event) => {
                if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
                  event.preventDefault();
                  setOpen(true);
                  const step = event.key === 'ArrowDown' ? 1 : -1;
                  setHighlight((h) => Math.min(Math.max(h + step, 0), Math.max(shown.length - 1, 0)));
                } else if (event.key === 'Enter' && open && shown[highlight]) {
                  event.preventDefault();
                  pick(shown[highlight]);
                } else if (event.key === 'Escape' && open) {
                  event.preventDefault();
                  setOpen(false);
                }
              }}
            />
            {open && (
              <ul className="combo__list" role="listbox">
                {shown.length === 0 && <li aria-disabled="true">{t('bulletin.worshipInviteNoMatch')}</li>}
                {shown.map((m, i) => (
                  <li
                    key={m.id}
                    role="option"
                    aria-selected={i === highlight}
                    onPointerDown={(event) => {
                      event.preventDefault();
                      pick(m);
                    }}
                  >
                    <span>{nameOf(m)}</span>
                    <small className="muted">{m.email}</small>
                  </li>
                ))}
              </ul>
            )}
          </label>
        )}
        {props.link && <InviteLinkBox link={props.link} />}
        {error && (
          <p className="error-text" role="alert">
            {error}
          </p>
        )}
      </div>
      <div className="worship-modal__foot">
        <button type="button" className="button" onClick={props.onClose}>
          {props.link ? t('common.close') : t('common.cancel')}
        </button>
        <button
          type="button"
          className="button button--primary"
          disabled={!picked || sending}
          onClick={() => void send()}
        >
          {sending ? t('bulletin.saving') : t('bulletin.worshipSendInvite')}
        </button>
      </div>
    </Modal>
  );
}

export function InviteLinkBox(props: { readonly link: string; onCopied?(): void }) {
  const t = useTranslate();
  const [copied, setCopied] = useState(false);
  return (
    <div className="stack" data-testid="invite-link">
      <span>{t('bulletin.worshipInviteLink')}</span>
      <div className="invite-link">
        <input className="input" readOnly value={props.link} onFocus={(event) => event.currentTarget.select()} />
        <a
          href={props.link}
          target="_blank"
          rel="noreferrer"
          onClick={(event) => {
            event.preventDefault();
            void openExternal(getHost(), props.link);
          }}
        >
          {t('bulletin.worshipInviteOpenLink')}
        </a>
        <button
          type="button"
          className="button"
          onClick={() =>
            void navigator.clipboard?.writeText(props.link).then(() => {
              setCopied(true);
              props.onCopied?.();
            })
          }
        >
          {copied ? t('bulletin.worshipInviteCopied') : t('bulletin.worshipInviteCopyLink')}
        </button>
      </div>
    </div>
  );
}
