// The writes of a section's stored slides — save from the slide editor, upload of a replacement,
// restore of the template — for every place that offers them: the section slides panel, the
// stepper menu, the editors and another window's save request. Holiday and activity templates
// are shared by the whole application: their new blob goes to the window's theme store before
// the answer is taken up, or the record would be normalised back to the old template.
import { messageForFailure } from '../../api';
import type { MessageKey, Translate } from '../../i18n';
import {
  resetSection,
  saveSectionDeck,
  sectionDeckLabel,
  type SectionNames,
  type SectionStoreDeps,
  uploadSectionPackage,
} from '../../presentation';
import { sectionStoreDeps } from '../deck';
import { type BulletinRecord, optionSectionId, sectionLabel } from '../record';
import type { SectionSlidesSaved, WorkspaceController } from './controller';
import { announceSectionSaved, type SectionSaveRequest } from './messages';
import { themeStore } from './sharedStores';
import type { ThemeStore } from './themeStore';

export type SectionStoreBase = Omit<SectionStoreDeps, 'optionBlobId'>;

/** The section store requests whose option templates also reach the theme store. */
export function themedSectionStoreDeps(
  base: SectionStoreBase = sectionStoreDeps(),
  themes: Pick<ThemeStore, 'option' | 'setEntry'> = themeStore,
): SectionStoreDeps {
  return {
    ...base,
    optionBlobId: (key) => themes.option(key)?.blobId ?? null,
    assignOptionTemplate: async (key, blobId) => {
      await base.assignOptionTemplate(key, blobId);
      themes.setEntry(key, blobId);
    },
  };
}

export interface SectionSlidesOptions {
  base?: SectionStoreBase;
  themes?: Pick<ThemeStore, 'option' | 'setEntry'>;
  announce?: (message: SectionSlidesSaved) => void;
}

export interface SectionSlideWrites {
  save(sectionId: string, bytes: Uint8Array): Promise<BulletinRecord | null>;
  upload(sectionId: string, file: File): Promise<BulletinRecord | null>;
  restore(sectionId: string): Promise<BulletinRecord | null>;
}

/**
 * Each write waits for (and holds back) the automatic save, takes up its answer, tells the other
 * windows and shows "Section slides saved"; a failure shows in the error line and is rethrown.
 */
export function sectionSlideWrites(
  controller: WorkspaceController,
  t: Translate,
  options: SectionSlidesOptions = {},
): SectionSlideWrites {
  const deps = () => themedSectionStoreDeps(options.base, options.themes);
  const announce = options.announce ?? ((message: SectionSlidesSaved) => void announceSectionSaved(message));
  const run = async (
    sectionId: string,
    fallbackCode: string,
    write: (record: BulletinRecord, label: string) => Promise<BulletinRecord>,
  ) => {
    const next = await sectionWrite(controller, sectionId, fallbackCode, t, write);
    if (!next) return null;
    announce({
      bulletinId: next.id,
      sectionId,
      sectionPptxOverrides: next.sectionPptxOverrides,
      ...(next.updatedAt ? { updatedAt: next.updatedAt } : {}),
    });
    controller.setSuccess('bulletin.editSlidesSaved');
    return next;
  };
  return {
    save: (sectionId, bytes) =>
      run(sectionId, 'upload_failed', (b, label) => saveSectionDeck(b, sectionId, bytes, label, deps())),
    upload: (sectionId, file) =>
      run(sectionId, 'upload_failed', (b, label) =>
        uploadSectionPackage(b, sectionId, { name: file.name, data: file }, label, deps()),
      ),
    restore: (sectionId) => run(sectionId, 'restore_template_failed', (b) => resetSection(b, sectionId, deps())),
  };
}

/**
 * Another window saved a section's slides: its replacement map comes with the notice, a holiday
 * or activity template only through the theme store, which is read again.
 */
export function sectionSlidesSavedElsewhere(
  controller: WorkspaceController,
  themes: Pick<ThemeStore, 'load'> = themeStore,
): (message: SectionSlidesSaved) => void {
  return (message) => {
    controller.sectionSlidesSaved(message);
    if (controller.getState().record?.id === message.bulletinId) void themes.load(true);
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
  await sectionSlideWrites(controller, t)
    .save(request.sectionId, bytes)
    .catch(() => null);
}
