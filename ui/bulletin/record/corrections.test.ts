import { describe, expect, it } from 'vitest';
import { normaliseRecordOnLoad } from './normalise';
import { scheduledRosterFields } from './rosterApply';
import { setField } from './setField';
import type { RecordStores, RosterValues } from './stores';

// The schedule of every week: what the shared drive's rotation says.
const schedule: RosterValues = { serviceRosterChair: '林 弟兄', serviceRosterUsher: '王 姊妹' };
const stores: RecordStores = { roster: { valuesFor: () => schedule, hasWeekOnOrAfter: () => true } };
const raw = { id: 'b1', serviceDate: '2026-06-14', serviceRosterChair: '陳 師母', serviceRosterUsher: '舊 名字' };

describe('roster corrections', () => {
  it('a corrected field keeps its own value in every window; the others follow the schedule', () => {
    const corrected = normaliseRecordOnLoad({ ...raw, rosterCorrections: ['serviceRosterChair', 'bogus'] }, stores);
    expect(corrected).toMatchObject({
      serviceRosterChair: '陳 師母',
      serviceRosterUsher: '王 姊妹',
      rosterCorrections: ['serviceRosterChair'],
    });
    expect(scheduledRosterFields(corrected, schedule)).toEqual(['serviceRosterUsher']);
    // Without the mark the schedule fills the field, as before.
    expect(normaliseRecordOnLoad(raw, stores).serviceRosterChair).toBe('林 弟兄');
  });

  it('typing a roster value marks it corrected; another date starts without corrections', () => {
    const record = normaliseRecordOnLoad(raw, stores);
    const typed = setField(record, 'serviceRosterUsher', '張 弟兄', stores);
    expect(typed.rosterCorrections).toEqual(['serviceRosterUsher']);
    expect(normaliseRecordOnLoad(typed, stores).serviceRosterUsher).toBe('張 弟兄');
    const moved = setField(typed, 'serviceDate', '2026-06-21', stores);
    expect(moved.rosterCorrections).toEqual([]);
    expect(moved.serviceRosterUsher).toBe('王 姊妹');
  });
});
