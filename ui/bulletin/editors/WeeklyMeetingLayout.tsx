// The weekly-meeting slide: a built-in layout or an uploaded template. A new template is
// checked before it is uploaded, so a file that would break the deck is never stored.
import { useRef, useState } from 'react';
import { messageForError, messageForFailure, uploadFile } from '../../api';
import { useTranslate } from '../../i18n';
import { newId } from '../record';
import type { BulletinEditing } from './context';
import { EditorActions, Hint, SelectField } from './controls';
import {
  TEMPLATE_OPTION_PREFIX,
  addTemplate,
  chooseLayout,
  isPresentationFileName,
  shownLayout,
  templateLabel,
  templateUpload,
} from './weeklyMeeting';

/** A file that is named as a presentation and whose slides are well-formed. */
async function isUsableTemplate(file: File): Promise<boolean> {
  if (!isPresentationFileName(file.name)) return false;
  const { isWellFormedPresentation } = await import('../../presentation');
  return isWellFormedPresentation(new Uint8Array(await file.arrayBuffer()));
}

export function WeeklyMeetingLayout({ editing }: { readonly editing: BulletinEditing }) {
  const t = useTranslate();
  const { record, canManage } = editing;
  const [busy, setBusy] = useState(false);
  const picker = useRef<HTMLInputElement>(null);

  const write = async (fields: ReturnType<typeof chooseLayout>) => {
    editing.updateRecord({ ...editing.record, ...fields });
    const answer = (await editing.patch(fields)) as Record<string, unknown> | null;
    // Fields the service left out of its answer are taken from the request.
    editing.acceptRecord({ ...fields, ...(answer ?? {}) });
    editing.showSuccess('bulletin.saved');
  };

  const choose = async (value: string) => {
    editing.clearError();
    try {
      await write(chooseLayout(editing.record, value));
    } catch (error) {
      editing.showError(messageForError(error, t));
    }
  };

  const add = async (file: File) => {
    editing.clearError();
    setBusy(true);
    try {
      if (!(await isUsableTemplate(file))) throw new Error('invalid_pptx');
      const label = templateLabel(file.name);
      const naming = templateUpload(label, record.serviceDate, record.id);
      const uploaded = await uploadFile(file, { title: naming.title, notes: naming.notes }, undefined, naming.fileName);
      await write(addTemplate(editing.record, { id: newId(), label, blobId: uploaded.blobId }));
      editing.refreshPreview(280);
    } catch (error) {
      editing.showError(messageForFailure(error, 'upload_failed', t));
    } finally {
      setBusy(false);
    }
  };

  const options = [
    { value: '28', label: t('bulletin.meetingVariant28') },
    { value: '29', label: t('bulletin.meetingVariant29') },
    { value: '30', label: t('bulletin.meetingVariant30') },
    ...record.weeklyMeetingTemplates.map((tpl) => ({ value: TEMPLATE_OPTION_PREFIX + tpl.id, label: tpl.label })),
  ];

  return (
    <div className="editor-group">
      <SelectField
        label={t('bulletin.meetingVariant')}
        testId="meeting-variant"
        value={shownLayout(record)}
        disabled={!canManage || busy}
        options={options}
        onChange={(value) => void choose(value)}
      />
      <Hint>{t('bulletin.meetingVariantCustomHint')}</Hint>
      {canManage && (
        <EditorActions>
          {editing.editSlides && !editing.narrow && (
            <button
              type="button"
              className="button"
              disabled={busy}
              onClick={() => editing.editSlides?.('weekly_meetings')}
            >
              {t('bulletin.meetingVariantEdit')}
            </button>
          )}
          <button type="button" className="button" disabled={busy} onClick={() => picker.current?.click()}>
            {t(busy ? 'bulletin.meetingVariantAdding' : 'bulletin.meetingVariantAdd')}
          </button>
          <input
            ref={picker}
            type="file"
            hidden
            data-testid="meeting-template-file"
            accept=".pptx,.ppt"
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = '';
              if (file) void add(file);
            }}
          />
        </EditorActions>
      )}
    </div>
  );
}
