// The link of a section's last invitation: shown read-only, opened in a new window or copied.
import { getHost, openExternal } from '../../api';
import { useTranslate } from '../../i18n';
import type { BulletinEditing } from './context';
import { setInviteLink, useInviteLink, type InvitedSection } from './invitationSending';

const TEXTS = {
  verse_of_week: {
    label: 'bulletin.verseInviteLinkLabel',
    open: 'bulletin.verseInviteOpenLink',
    copy: 'bulletin.verseInviteCopyLink',
    copied: 'bulletin.verseInviteLinkCopied',
  },
  message: {
    label: 'bulletin.messageInviteLinkLabel',
    open: 'bulletin.messageInviteOpenLink',
    copy: 'bulletin.messageInviteCopyLink',
    copied: 'bulletin.messageInviteLinkCopied',
  },
} as const;

export function InviteLinkBox({
  editing,
  section,
}: {
  readonly editing: BulletinEditing;
  readonly section: InvitedSection;
}) {
  const t = useTranslate();
  const link = useInviteLink(editing.record.id, section);
  if (!link) return null;
  const texts = TEXTS[section];
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(link.url);
      setInviteLink(editing.record.id, section, { url: link.url, copied: true });
      editing.showSuccess(texts.copied);
    } catch (error) {
      editing.showError(String(error));
    }
  };
  return (
    <div className="field invite-link" data-testid={`invite-link-${section}`}>
      <span className="field-label">{t(texts.label)}</span>
      <input
        type="text"
        readOnly
        value={link.url}
        data-testid="invite-link-url"
        onFocus={(event) => event.target.select()}
      />
      <div className="editor-actions">
        <button type="button" className="button" onClick={() => void openExternal(getHost(), link.url)}>
          {t(texts.open)}
        </button>
        <button type="button" className="button" data-testid="invite-link-copy" onClick={() => void copy()}>
          {link.copied ? t(texts.copied) : t(texts.copy)}
        </button>
      </div>
    </div>
  );
}
