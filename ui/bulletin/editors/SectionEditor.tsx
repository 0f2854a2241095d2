// The middle column: the editor of the selected section, chosen first by the section and
// then by its editing step.
import { useTranslate } from '../../i18n';
import { isAnnouncementSectionId, isCustomSectionId, sectionStep } from '../record';
import { ActivityEditor, HolidayEditor } from './ThemeEditors';
import { AnnouncementEditor } from './AnnouncementEditor';
import { BaptismField, BirthdayEditor, CoverEditor, OfferingEditor, PreServiceEditor } from './BasicEditors';
import type { BulletinEditing } from './context';
import { CustomSectionEditor } from './CustomSectionEditor';
import { DoxologyField } from './DoxologyField';
import { MeetingsEditor } from './MeetingsEditor';
import { WorshipEditor } from './WorshipEditor';
import { MessageEditor } from './MessageEditor';
import { ScripturePicker } from './ScripturePicker';
import { useScriptureMemory } from './useScriptureMemory';
import { VerseEditor } from './VerseEditor';
import './editors.css';

function EditorFor({ editing, sectionId }: { readonly editing: BulletinEditing; readonly sectionId: string }) {
  const t = useTranslate();
  if (sectionId === 'doxology') return <DoxologyField editing={editing} />;
  if (sectionId === 'message') return <MessageEditor editing={editing} />;
  if (isCustomSectionId(sectionId)) return <CustomSectionEditor editing={editing} sectionId={sectionId} />;
  if (isAnnouncementSectionId(sectionId)) return <AnnouncementEditor editing={editing} sectionId={sectionId} />;
  switch (sectionStep(sectionId)) {
    case 'cover':
      return <CoverEditor editing={editing} />;
    case 'pre_service':
      return <PreServiceEditor editing={editing} />;
    case 'scripture':
      return <ScripturePicker editing={editing} />;
    case 'offering':
      return <OfferingEditor editing={editing} />;
    case 'birthday':
      return <BirthdayEditor editing={editing} />;
    case 'holiday':
      return <HolidayEditor editing={editing} />;
    case 'activity':
      return <ActivityEditor editing={editing} />;
    case 'baptism':
      return (
        <div className="editor">
          <BaptismField editing={editing} />
        </div>
      );
    case 'verse':
      return <VerseEditor editing={editing} />;
    case 'worship':
      return <WorshipEditor editing={editing} />;
    case 'more':
      return <MeetingsEditor editing={editing} sectionId={sectionId} />;
    default:
      // worship and the sections without a step of their own
      return <p className="editor-empty">{t('bulletin.steps.comingSoon')}</p>;
  }
}

export function SectionEditor({ editing }: { readonly editing: BulletinEditing }) {
  useScriptureMemory(editing);
  const sectionId = editing.selection ?? 'cover';
  return (
    <div className="section-editor" data-section={sectionId} data-testid="section-editor">
      <EditorFor key={`${editing.record.id}:${sectionId}`} editing={editing} sectionId={sectionId} />
    </div>
  );
}
