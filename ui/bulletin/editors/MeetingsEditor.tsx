// The "more" step: staff meeting, service rotation, next testimony, the roster and the weekly
// meetings. The stepper selects one of these sections; only its group of fields is shown.
import type { ReactNode } from 'react';
import { useTranslate, type StaticMessageKey } from '../../i18n';
import type { BulletinRecord } from '../record';
import { CommittedText } from './CommittedText';
import type { BulletinEditing } from './context';
import { Hint } from './controls';
import { accountOf, DrivePanel } from './DrivePanel';
import { NameList, PersonField } from './RosterFields';
import { WeeklyMeetingLayout } from './WeeklyMeetingLayout';

type TextField = Exclude<
  { [K in keyof BulletinRecord]-?: BulletinRecord[K] extends string ? K : never }[keyof BulletinRecord],
  'updatedAt' | 'status'
>;

const MEETING_GROUPS = ['weekly_meetings', 'staff_meeting', 'rotation', 'future_testimony', 'service_roster'];

export function MeetingsEditor({
  editing,
  sectionId,
}: {
  readonly editing: BulletinEditing;
  readonly sectionId: string | null;
}) {
  const t = useTranslate();
  const { record, canManage } = editing;
  const disabled = !canManage;
  const text = (field: TextField, key: StaticMessageKey) => (
    <CommittedText
      key={field}
      label={t(key)}
      testId={field}
      value={record[field]}
      disabled={disabled}
      onCommit={(value) => editing.setField(field, value)}
    />
  );
  const names = (field: TextField, key: StaticMessageKey) => (
    <NameList
      key={field}
      label={t(key)}
      testId={field}
      value={record[field]}
      disabled={disabled}
      onCommit={(v) => editing.setField(field, v)}
    />
  );
  const person = (field: TextField, key: StaticMessageKey) => (
    <PersonField
      key={field}
      label={t(key)}
      testId={field}
      value={record[field]}
      disabled={disabled}
      onCommit={(v) => editing.setField(field, v)}
    />
  );

  // Marks a roster field whose value the rotation schedule gives; a correction typed here stays.
  const scheduled = (field: TextField, node: ReactNode) =>
    editing.rosterFromSchedule?.includes(field) ? (
      <div key={field} className="roster-field">
        {node}
        <p className="editor-hint roster-field__source" data-testid={`${field}-from-schedule`}>
          {t('bulletin.rosterFromSchedule')}
        </p>
      </div>
    ) : (
      node
    );

  // Managers choose the spreadsheet the rotation comes from under either rotation group.
  const drive = canManage && editing.rotation ? <DrivePanel key="drive" editing={editing} /> : null;

  const groups: Record<string, ReactNode> = {
    staff_meeting: [
      text('staffMeetingYear', 'bulletin.staffMeetingYear'),
      text('staffMeetingMonth', 'bulletin.staffMeetingMonth'),
      text('staffMeetingDate', 'bulletin.staffMeetingDate'),
      text('staffMeetingStartTime', 'bulletin.staffMeetingStartTime'),
      text('staffMeetingEndTime', 'bulletin.staffMeetingEndTime'),
    ],
    rotation: [
      <Hint key="hint">{t('bulletin.serviceRotationScheduleHint')}</Hint>,
      text('rotationStartMonth', 'bulletin.rotationStartMonth'),
      text('rotationEndMonth', 'bulletin.rotationEndMonth'),
      drive,
    ],
    future_testimony: [text('testimonyShareDate', 'bulletin.testimonyShare')],
    service_roster: [
      <Hint key="hint">{t('bulletin.serviceRotationScheduleHint')}</Hint>,
      editing.rosterHasLaterNames === false && (
        <p key="exhausted" className="editor-note" role="status" data-testid="roster-exhausted">
          {t('bulletin.serviceRosterScheduleExhausted')} <code>{accountOf(editing.rotation?.status ?? null)}</code>
        </p>
      ),
      scheduled('serviceRosterTodayDate', text('serviceRosterTodayDate', 'bulletin.serviceRosterTodayDate')),
      scheduled('serviceRosterText', names('serviceRosterText', 'bulletin.serviceRosterTodayNames')),
      scheduled('serviceRosterNextDate', text('serviceRosterNextDate', 'bulletin.serviceRosterNextDate')),
      scheduled('serviceRosterChair', person('serviceRosterChair', 'bulletin.serviceRosterChair')),
      scheduled('serviceRosterWorship', person('serviceRosterWorship', 'bulletin.serviceRosterWorship')),
      scheduled('serviceRosterUsher', person('serviceRosterUsher', 'bulletin.serviceRosterUsher')),
      scheduled('serviceRosterCleanNames', names('serviceRosterCleanNames', 'bulletin.serviceRosterCleanNames')),
      drive,
    ],
    weekly_meetings: <WeeklyMeetingLayout editing={editing} />,
  };

  const shown = sectionId && sectionId in groups ? [sectionId] : MEETING_GROUPS;
  return (
    <div className="editor">
      {shown.map((id) => (
        <section key={id} className="editor-group" aria-label={t(`bulletin.sections.${id}`)}>
          {shown.length > 1 && <h3 className="editor-group__title">{t(`bulletin.sections.${id}`)}</h3>}
          {groups[id]}
        </section>
      ))}
    </div>
  );
}
