// The workspace's writes other than the automatic save: the explicit "Save" and the direct
// writes the editors and the stepper send through it. While one runs, automatic saves and
// live updates wait, so they cannot overtake it.
import { ApiError } from '../../api';
import {
  type AnnouncementItem,
  announcementWrites,
  type BulletinRecord,
  effectiveHiddenSections,
  isBlankAnnouncement,
  isThemeCategory,
} from '../record';
import type { BulletinService } from './service';
import type { StateAccess } from './state';

export interface SavingHost extends StateAccess {
  service: BulletinService;
  canManage(): boolean;
  normalise(raw: unknown): BulletinRecord;
  /** A record the service answered for the open bulletin (see WorkspaceController.receive). */
  receive(record: BulletinRecord, options: { confirmed: boolean }): void;
  fail(error: unknown): void;
}

export class Saving {
  constructor(private readonly host: SavingHost) {}

  /** Marks a direct write (e.g. a slide upload) so automatic saves wait for it. */
  async runWrite<T>(busySection: string | null, write: () => Promise<T>): Promise<T> {
    this.host.update({ writing: true, busySection, errorLine: null });
    try {
      return await write();
    } finally {
      this.host.update({ writing: false, busySection: null });
    }
  }

  /** A direct PATCH of the open record; the caller accepts the answer. */
  patch(fields: Partial<BulletinRecord>): Promise<unknown> {
    const id = this.openId();
    if (!id) return Promise.reject(new ApiError('not_found'));
    return this.runWrite(null, () => this.host.service.patch(id, fields));
  }

  putAnnouncements(
    items: readonly Pick<AnnouncementItem, 'id' | 'sortOrder' | 'category' | 'title' | 'body'>[],
  ): Promise<unknown> {
    const id = this.openId();
    if (!id) return Promise.reject(new ApiError('not_found'));
    return this.runWrite(null, () => this.host.service.putAnnouncements(id, [...items]));
  }

  /** "Save": the given fields with the hidden sections, then (when asked) the announcement list. */
  async explicitSave(fields: Partial<BulletinRecord>, withAnnouncements: boolean): Promise<void> {
    const { host } = this;
    const { record, announcementList } = host.state();
    const announcements = withAnnouncements ? announcementList : null;
    if (!record || !host.canManage()) return;
    host.update({ saving: true, errorLine: null });
    try {
      const hidden = effectiveHiddenSections(record);
      let answer = await host.service.patch(record.id, {
        ...fields,
        hiddenSections: hidden,
        skipTestimonyWeek: hidden.includes('testimony_week'),
        skipDepartmentReports: hidden.includes('department_reports'),
      });
      if (announcements) {
        const listed = announcements.filter((a) => !isThemeCategory(a.category) && !isBlankAnnouncement(a));
        const items = announcementWrites(listed).map(({ category, title, body }) => ({ category, title, body }));
        answer = await host.service.putAnnouncements(record.id, items);
      }
      host.receive(host.normalise(answer), { confirmed: true });
      host.update({ list: await host.service.list(), successLine: 'bulletin.saved' });
    } catch (error) {
      host.fail(error);
    } finally {
      host.update({ saving: false });
    }
  }

  private openId(): string | null {
    return this.host.state().record?.id ?? null;
  }
}
