// What the section editors get from the workspace: the open record and the operations that
// change it, all routed through the one controller.
import type { MessageKey, Translate } from '../../i18n';
import type { BulletinEditing } from '../editors';
import { scheduledRosterFields, shownSectionOf, slidesKeyOf } from '../record';
import type { WorkspaceController } from './controller';
import { DRIVE_REFRESHED_EVENT } from './rotation';
import { sectionSlideWrites, type SectionSlidesOptions } from './sectionSlides';
import { rotationState, themeRequests, themeStore } from './sharedStores';
import { serviceThemeActionDeps, themeOptionsAccess } from './themeActions';
import type { WorkspaceState } from './state';

export function editingOf(
  controller: WorkspaceController,
  state: WorkspaceState,
  options: {
    canManage: boolean;
    narrow: boolean;
    onSelect(id: string): void;
    translate: Translate;
    onEditSlides?(key: string): void;
    /** The requests behind section slide writes (the service's unless given). */
    sectionSlides?: SectionSlidesOptions;
  },
): BulletinEditing | null {
  const record = state.record;
  if (!record) return null;
  return {
    record,
    canManage: options.canManage,
    narrow: options.narrow,
    fullSaveRunning: state.saving,
    selection: state.selectedSection,
    previewSection: state.previewSection,
    announcements: state.announcementList,
    onSelect: options.onSelect,
    holidayOptions: themeStore.optionsOf('holiday'),
    activityOptions: themeStore.optionsOf('activity'),
    themeOptions: options.canManage ? themeOptionsAccess(serviceThemeActionDeps(themeStore, themeRequests)) : undefined,
    rotation: options.canManage ? rotationAccess(controller) : undefined,
    rosterHasLaterNames: rotationState.hasLaterNames(record.serviceDate),
    rosterFromSchedule: scheduledRosterFields(record, rotationState.valuesFor(record.serviceDate)),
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
    refreshPreview: (delayMs) => controller.refreshPreview(delayMs),
    scrollPreviewToSlide: (slide) => controller.setCurrentSlide(slide),
    openRecordForDate: (date) => controller.openRecordForDate(date),
    playlistRefresh: state.playlistRefresh,
    worshipSignInReturn: state.worshipSignInReturn,
    playlistChanged: () => controller.playlistChanged(),
    // "Edit slides" opens the section's own presentation; the compact layout has no room for
    // it and shows the section's slides in the preview instead.
    editSlides: (sectionKey) => {
      const key = slidesKeyOf(sectionKey, record.activitySelection);
      if (!key) return;
      if (options.onEditSlides && !options.narrow) options.onEditSlides(key);
      else options.onSelect(shownSectionOf(key));
    },
    // From the stepper menu or an editor: the section comes into view with its new slides.
    uploadSectionSlides: async (sectionKey, file) => {
      await sectionSlideWrites(controller, options.translate, options.sectionSlides).upload(sectionKey, file);
      controller.selectSection(shownSectionOf(sectionKey));
    },
    restoreSectionSlides: async (sectionKey) => {
      await sectionSlideWrites(controller, options.translate, options.sectionSlides).restore(sectionKey);
      controller.selectSection(shownSectionOf(sectionKey));
    },
  };
}

/** The drive panel's requests; a chosen spreadsheet re-reads the open record with its roster. */
function rotationAccess(controller: WorkspaceController): NonNullable<BulletinEditing['rotation']> {
  return {
    status: rotationState.status(),
    browse: async (folderId) => {
      const answer = await rotationState.browse(folderId);
      return { items: answer.items ?? [], serviceAccountEmail: answer.serviceAccountEmail };
    },
    choose: async (fileIdOrUrl) => {
      const failed = await rotationState.choose(fileIdOrUrl);
      if (failed) return failed;
      await controller.reloadOpen();
      window.dispatchEvent(new Event(DRIVE_REFRESHED_EVENT));
      return null;
    },
  };
}
