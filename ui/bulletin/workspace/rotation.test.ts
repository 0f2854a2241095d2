import { describe, expect, it, vi } from 'vitest';
import { normaliseRecordOnLoad, setField, type RotationSchedule } from '../record';
import { RotationState, type RotationRequests } from './rotation';

const schedule = (chair: string): RotationSchedule[] => [
  {
    source: 'r',
    quarter: { year: 2026, startMonth: 10, endMonth: 12 },
    weeks: [
      {
        date: '2026-12-13',
        chair: 'A',
        usher: '',
        scripture: '',
        communionOrTestimony: '',
        worship: '',
        sound: '',
        cleaning: 'a',
      },
      {
        date: '2026-12-20',
        chair,
        usher: '',
        scripture: '',
        communionOrTestimony: '',
        worship: '',
        sound: '',
        cleaning: 'b',
      },
    ],
  },
];

function requests(over: Partial<RotationRequests> = {}) {
  const calls: string[] = [];
  let chair = 'B';
  const r: RotationRequests = {
    status: async () => (calls.push('status'), { configured: true }),
    sync: async () => (calls.push('sync'), { state: { configured: true }, schedules: schedule(chair) }),
    schedules: async () => (calls.push('schedules'), schedule(chair)),
    browse: async () => ({ items: [] }),
    choose: async () => ({ state: {} }),
    ...over,
  };
  return { r, calls, setChair: (c: string) => (chair = c) };
}

describe('rotation state', () => {
  it('managers sync at open, others read the schedules; a failure keeps the old copy', async () => {
    const manager = requests();
    const state = new RotationState(manager.r);
    state.setManager(true);
    await state.load();
    expect(manager.calls).toEqual(['status', 'sync']);
    const reader = requests();
    const plain = new RotationState(reader.r);
    expect(plain.valuesFor('2026-12-13')).toBeNull(); // nothing before the first load
    await plain.load();
    expect(reader.calls).toEqual(['schedules']);
    expect(plain.valuesFor('2026-12-13')?.serviceRosterChair).toBe('B');

    const failing = new RotationState({ ...reader.r, schedules: () => Promise.reject(new Error('network_error')) });
    await failing.load();
    expect(failing.isLoaded()).toBe(false);
  });

  it('keeps an edit of next Sunday over a refresh until the service changes that week', async () => {
    const { r, setChair } = requests();
    let now = 0;
    const announced = vi.fn();
    const state = new RotationState(r, () => now, announced);
    await state.load();
    const record = normaliseRecordOnLoad({ id: 'b', serviceDate: '2026-12-13' }, { roster: state });
    const edited = setField(record, 'serviceRosterChair', 'Edited', { roster: state });
    expect(state.valuesFor('2026-12-13')?.serviceRosterChair).toBe('Edited');

    now = 1_800_000;
    setChair('From the drive');
    await state.refresh();
    expect(announced).toHaveBeenCalledTimes(1);
    expect(state.valuesFor('2026-12-13')?.serviceRosterChair).toBe('Edited');
    expect(normaliseRecordOnLoad(edited, { roster: state }).serviceRosterChair).toBe('Edited');
  });

  it('skips a refresh right after a load (the start-up tick) and joins one that runs', async () => {
    const { r, calls } = requests();
    let now = 0;
    const state = new RotationState(r, () => now);
    const first = state.load();
    const joined = state.load();
    await Promise.all([first, joined]);
    expect(calls).toEqual(['schedules']);
    now = 2_500;
    await state.refresh();
    expect(calls).toEqual(['schedules']);
    now = 1_802_500;
    await state.refresh();
    expect(calls).toEqual(['schedules', 'schedules']);
  });

  it('reports a choice the service refused and keeps the schedules', async () => {
    const { r } = requests({
      choose: async () => ({ state: { rotation: { lastError: 'drive_rotation_file_failed' } } }),
    });
    const state = new RotationState(r);
    await state.load();
    expect(await state.choose('x')).toBe('drive_rotation_file_failed');
    expect(state.current()[0]?.weeks).toHaveLength(2);
  });
});
