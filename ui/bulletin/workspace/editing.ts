// What the section editors get from the workspace: the open record and the operations that
// change it, all routed through the one controller.
import type { MessageKey } from '../../i18n';
import type { BulletinEditing } from '../editors';
import { shownSectionOf, slidesKeyOf } from '../record';
import type { WorkspaceController } from './controller';
import type { WorkspaceState } from './state';

export function editingOf(
  controller: WorkspaceController,
  state: WorkspaceState,
  options: { canManage: boolean; narrow: boolean; onSelect(id: string): void },
): BulletinEditing | null {
  const record = state.record;
  if (!record) return null;
  return {
    record,
    canManage: options.canManage,
    narrow: options.narrow,
    selection: state.selectedSection,
    previewSection: state.previewSection,
    announcements: state.announcementList,
    onSelect: options.onSelect,
    setField: (name, value) => controller.setField(name, value),
    updateRecord: (next) => controller.updateRecord(next),
    acceptRecord: (raw) => controller.acceptRecord(raw),
    setAnnouncements: (items) => controller.setAnnouncements(items),
    patch: (fields) => controller.patch(fields),
    putAnnouncements: (items) => controller.putAnnouncements(items),
    explicitSave: (fields, withAnnouncements) => controller.explicitSave(fields, withAnnouncements),
    showError: (text) => controller.showError(text),
    clearError: () => controller.showError(null),
    showSuccess: (key: MessageKey) => controller.setSuccess(key),
    // The deck preview arrives with its own part; until then there is nothing to refresh.
    refreshPreview: () => undefined,
    scrollPreviewToSlide: (slide) => controller.setCurrentSlide(slide),
    openRecordForDate: (date) => controller.openRecordForDate(date),
    // Until the slide editing panel exists, "Edit slides" shows the section's slides in the
    // preview (as the compact layout always does) rather than opening an empty window.
    editSlides: (sectionKey) => {
      const key = slidesKeyOf(sectionKey, record.activitySelection);
      if (key) options.onSelect(shownSectionOf(key));
    },
  };
}
