// What the section editors get from the workspace: the open record and the operations that
// change it, all routed through the one controller.
import { messageForFailure } from '../../api';
import type { MessageKey, Translate } from '../../i18n';
import {
  resetSection,
  saveSectionDeck,
  sectionDeckLabel,
  uploadSectionPackage,
  type SectionNames,
} from '../../presentation';
import { sectionStoreDeps } from '../deck';
import type { BulletinEditing } from '../editors';
import { optionSectionId, sectionLabel, shownSectionOf, slidesKeyOf, type BulletinRecord } from '../record';
import type { WorkspaceController } from './controller';
import { DRIVE_REFRESHED_EVENT } from './rotation';
import { rotationState, themeRequests, themeStore } from './sharedStores';
import { serviceThemeActionDeps, themeOptionsAccess } from './themeActions';
import type { SectionSaveRequest } from './messages';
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
    uploadSectionSlides: async (sectionKey, file) =>
      void (await sectionWrite(controller, sectionKey, 'upload_failed', options.translate, (current, label) =>
        uploadSectionPackage(current, sectionKey, { name: file.name, data: file }, label, themedSectionStoreDeps()),
      )),
    restoreSectionSlides: async (sectionKey) =>
      void (await sectionWrite(controller, sectionKey, 'restore_template_failed', options.translate, (current) =>
        resetSection(current, sectionKey, themedSectionStoreDeps()),
      )),
  };
}

/** Section package requests whose holiday and activity templates also reach the theme store. */
export function themedSectionStoreDeps() {
  const deps = sectionStoreDeps((key) => themeStore.option(key)?.blobId ?? null);
  return {
    ...deps,
    assignOptionTemplate: async (key: string, blobId: string | null) => {
      await deps.assignOptionTemplate(key, blobId);
      themeStore.setEntry(key, blobId);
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

/** Section names as the section list shows them; options by their section's name. */
export function sectionNames(record: BulletinRecord, t: Translate): SectionNames {
  const hasKey = (key: string) => t(key as MessageKey) !== key;
  const section = (id: string) => sectionLabel(id, record, (key, values) => t(key as MessageKey, values), hasKey);
  return { section, option: (key) => section(optionSectionId(key)) };
}

/**
 * A write of a section's stored slides: it waits for (and holds back) the automatic save, and
 * its answer becomes the open record. A failure is shown in the error line and rethrown.
 */
export async function sectionWrite(
  controller: WorkspaceController,
  sectionKey: string,
  fallbackCode: string,
  t: Translate,
  write: (record: BulletinRecord, label: string) => Promise<BulletinRecord>,
): Promise<BulletinRecord | null> {
  const record = controller.getState().record;
  if (!record) return null;
  try {
    const next = await controller.runWrite(sectionKey, () =>
      write(record, sectionDeckLabel(record, sectionKey, sectionNames(record, t))),
    );
    controller.showError(null);
    return controller.acceptRecord(next);
  } catch (error) {
    controller.showError(messageForFailure(error, fallbackCode, (key) => t(key as MessageKey)));
    throw error;
  }
}

/** Another window's edited section package, stored here for the open bulletin. */
export async function saveRequestedSection(
  controller: WorkspaceController,
  request: SectionSaveRequest,
  t: Translate,
): Promise<void> {
  if (controller.getState().record?.id !== request.bulletinId) return;
  const bytes = new Uint8Array(request.buffer);
  const next = await sectionWrite(controller, request.sectionId, 'upload_failed', t, (b, label) =>
    saveSectionDeck(b, request.sectionId, bytes, label, sectionStoreDeps()),
  ).catch(() => null);
  if (next) controller.setSuccess('bulletin.editSlidesSaved');
}
