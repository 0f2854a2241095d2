// One announcement item: title and body are kept in the workspace's list and the record in
// memory; only "Save" writes the announcements to the service.
import { useState } from 'react';
import { useTranslate } from '../../i18n';
import { announcementCategory, announcementItemId, type AnnouncementItem } from '../record';
import { CommittedText } from './CommittedText';
import type { BulletinEditing } from './context';
import { EditorActions } from './controls';

/** The list with one item replaced; every item renumbered and given a category. */
function replaceAnnouncement(
  items: readonly AnnouncementItem[],
  id: string,
  change: Partial<Pick<AnnouncementItem, 'title' | 'body'>>,
): AnnouncementItem[] {
  return items.map((item, index) => ({
    ...item,
    ...(item.id === id ? change : {}),
    sortOrder: index,
    category: announcementCategory(item.category),
  }));
}

export function AnnouncementEditor({
  editing,
  sectionId,
}: {
  readonly editing: BulletinEditing;
  readonly sectionId: string;
}) {
  const t = useTranslate();
  const [saving, setSaving] = useState(false);
  const itemId = announcementItemId(sectionId);
  const item = editing.announcements.find((a) => a.id === itemId);
  if (!item) return <p className="editor-empty">{t('bulletin.steps.comingSoon')}</p>;

  const commit = (change: Partial<Pick<AnnouncementItem, 'title' | 'body'>>) => {
    const items = replaceAnnouncement(editing.announcements, item.id, change);
    editing.setAnnouncements(items);
    const own = editing.record.announcements;
    const inRecord = own.some((a) => a.id === item.id);
    editing.updateRecord({
      ...editing.record,
      announcements: inRecord ? replaceAnnouncement(own, item.id, change) : items,
    });
  };

  const save = async () => {
    setSaving(true);
    try {
      await editing.explicitSave({}, true);
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="editor">
      <CommittedText
        label={t('bulletin.announcementTitle')}
        testId="announcement-title"
        value={item.title}
        disabled={!editing.canManage}
        onCommit={(title) => commit({ title })}
      />
      <CommittedText
        label={t('bulletin.announcementBody')}
        testId="announcement-body"
        multiline
        value={item.body}
        disabled={!editing.canManage}
        onCommit={(body) => commit({ body })}
      />
      {editing.canManage && (
        <EditorActions>
          <button type="button" className="button button--primary" disabled={saving} onClick={() => void save()}>
            {t(saving ? 'bulletin.saving' : 'bulletin.save')}
          </button>
        </EditorActions>
      )}
    </div>
  );
}
