// Sending a section invitation from the verse or message editor, and the link each section's
// last invitation answered. The links live in memory only: a reloaded page starts without them.
import { useState, useSyncExternalStore } from 'react';
import { ApiError, messageForFailure } from '../../api';
import { useTranslate, type MessageKey } from '../../i18n';
import type { BulletinRecord } from '../record';
import type { BulletinEditing } from './context';
import { sendSectionInvite } from './sectionFiles';

export type InvitedSection = 'verse_of_week' | 'message';

const EMAIL_FIELD = { verse_of_week: 'versePastorEmail', message: 'messagePastorEmail' } as const;
const SENT_FIELD = {
  verse_of_week: 'versePastorInviteSentForDate',
  message: 'messagePastorInviteSentForDate',
} as const;

interface LinkEntry {
  url: string;
  copied: boolean;
}
const links = new Map<string, LinkEntry>();
const listeners = new Set<() => void>();
const linkKey = (bulletinId: string, section: InvitedSection) => `${bulletinId}:${section}`;

export function setInviteLink(bulletinId: string, section: InvitedSection, entry: LinkEntry | null): void {
  if (entry) links.set(linkKey(bulletinId, section), entry);
  else links.delete(linkKey(bulletinId, section));
  for (const listener of listeners) listener();
}

export function useInviteLink(bulletinId: string, section: InvitedSection): LinkEntry | null {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => links.get(linkKey(bulletinId, section)) ?? null,
  );
}

/** The in-memory record after a send whose answer carried no record. */
export function recordAfterSend(record: BulletinRecord, section: InvitedSection, email: string): BulletinRecord {
  return { ...record, [EMAIL_FIELD[section]]: email, [SENT_FIELD[section]]: record.serviceDate };
}

/** One send at a time per editor; the result line is the editor's own, failures the workspace's. */
export function useInviteSender(editing: BulletinEditing, section: InvitedSection) {
  const t = useTranslate();
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState<string | null>(null);
  const send = async () => {
    if (sending) return;
    setSent(null);
    editing.clearError();
    const record = editing.record;
    const email = (record[EMAIL_FIELD[section]] ?? '').trim();
    const failure = (error: unknown) =>
      editing.showError(messageForFailure(error, 'email_send_failed', (key) => t(key as MessageKey)));
    if (!email) {
      failure(new ApiError('invalid_email'));
      return;
    }
    setSending(true);
    try {
      const reply = await sendSectionInvite(record.id, section, email);
      if (reply.inviteUrl) setInviteLink(record.id, section, { url: reply.inviteUrl, copied: false });
      if (reply.bulletin) editing.acceptRecord(reply.bulletin);
      else editing.updateRecord(recordAfterSend(record, section, reply.email ?? email));
      setSent(t('bulletin.pastorInviteSent', { email: reply.email ?? email }));
    } catch (error) {
      failure(error);
    } finally {
      setSending(false);
    }
  };
  return { sending, sent, send };
}
