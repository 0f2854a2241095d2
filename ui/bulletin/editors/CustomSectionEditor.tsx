// A section the user added: its name and the text of its one slide.
import { errorMessageOf } from '../../api';
import { useTranslate } from '../../i18n';
import { customItemId, type CustomSection } from '../record';
import { CommittedText } from './CommittedText';
import type { BulletinEditing } from './context';
import { MAX_CUSTOM_BODY, MAX_CUSTOM_TITLE, renameCustomSection, setCustomSectionBody } from './customSection';

/** Changes customSlides in memory, then sends the whole array; a failure leaves the change. */
async function writeCustomSlides(editing: BulletinEditing, customSlides: CustomSection[]): Promise<boolean> {
  editing.updateRecord({ ...editing.record, customSlides });
  try {
    editing.acceptRecord(await editing.patch({ customSlides }));
    return true;
  } catch (error) {
    editing.showError(errorMessageOf(error));
    return false;
  }
}

export function CustomSectionEditor({
  editing,
  sectionId,
}: {
  readonly editing: BulletinEditing;
  readonly sectionId: string;
}) {
  const t = useTranslate();
  const id = customItemId(sectionId);
  const section = editing.record.customSlides.find((c) => c.id === id);
  if (!id || !section) return <p className="editor-empty">{t('bulletin.steps.comingSoon')}</p>;
  const write = (next: CustomSection[] | null) => {
    if (next) void writeCustomSlides(editing, next);
  };
  return (
    <div className="editor">
      <CommittedText
        label={t('bulletin.renameSection')}
        testId="custom-title"
        value={section.title}
        maxLength={MAX_CUSTOM_TITLE}
        placeholder={t('bulletin.sections.custom_slide')}
        disabled={!editing.canManage}
        differs={(typed, stored) => typed.trim() !== stored.trim()}
        onCommit={(title) => write(renameCustomSection(editing.record.customSlides, id, title))}
      />
      <CommittedText
        label={t('bulletin.customSectionBody')}
        testId="custom-body"
        multiline
        rows={6}
        value={section.body ?? ''}
        maxLength={MAX_CUSTOM_BODY}
        placeholder={t('bulletin.customSectionBodyPlaceholder')}
        disabled={!editing.canManage}
        differs={(typed, stored) => typed.trimEnd() !== stored}
        onCommit={(body) => write(setCustomSectionBody(editing.record.customSlides, id, body))}
      />
    </div>
  );
}
