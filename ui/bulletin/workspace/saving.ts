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
  /** Direct writes under way; `writing` stays set until the last of them ends. */
  private inFlight = 0;
  /** The end of the last write queued, so the next one starts after it. */
  private queue: Promise<unknown> = Promise.resolve();

  constructor(private readonly host: SavingHost) {}

  /** Marks a direct write (e.g. a slide upload) so automatic saves wait for it. */
  async runWrite<T>(busySection: string | null, write: () => Promise<T>): Promise<T> {
    this.inFlight++;
    this.host.update({ writing: true, busySection, errorLine: null });
    try {
      return await write();
    } finally {
      if (--this.inFlight === 0) this.host.update({ writing: false, busySection: null });
    }
  }

  /**
   * Custom sections, announcements, the family order and the hidden list travel whole: two
   * writes of them answered in the other order would put the older list back. So the direct
   * writes go out one at a time, each after the previous one has been answered.
   */
  private inTurn<T>(write: () => Promise<T>): Promise<T> {
    const turn = this.queue.then(write, write);
    this.queue = turn.catch(() => undefined);
    return turn;
  }

  /** A direct PATCH of the open record; the caller accepts the answer. */
  patch(fields: Partial<BulletinRecord>): Promise<unknown> {
    const id = this.openId();
    if (!id) return Promise.reject(new ApiError('not_found'));
    return this.runWrite(null, () => this.inTurn(() => this.host.service.patch(id, fields)));
  }

  putAnnouncements(
    items: readonly Pick<AnnouncementItem, 'id' | 'sortOrder' | 'category' | 'title' | 'body'>[],
  ): Promise<unknown> {
    const id = this.openId();
    if (!id) return Promise.reject(new ApiError('not_found'));
    return this.runWrite(null, () => this.inTurn(() => this.host.service.putAnnouncements(id, [...items])));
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
      const hiddenFields = {
        hiddenSections: hidden,
        skipTestimonyWeek: hidden.includes('testimony_week'),
        skipDepartmentReports: hidden.includes('department_reports'),
      };
      let answer = await this.inTurn(() => host.service.patch(record.id, { ...fields, ...hiddenFields }));
      if (announcements) {
        // Each item goes with its id: handed out by position instead, an id (and the hidden
        // flag, family place and slides that refer to it) would move to the next item as soon
        // as a blank one is left out. The service keeps the theme items this list leaves out.
        const listed = announcements.filter((a) => !isThemeCategory(a.category) && !isBlankAnnouncement(a));
        answer = await this.inTurn(() => host.service.putAnnouncements(record.id, announcementWrites(listed)));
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
