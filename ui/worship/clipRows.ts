// The clip editor's rows: every range kept valid against the video's length, the room left
// for another row, the time pickers' choices, and the clips a save sends.
import { clipsOf, type PlaylistClip, type PlaylistItemClips } from './playback';

export interface ClipRow {
  readonly start: number;
  readonly end: number | null;
  readonly label: string;
  readonly enabled: boolean;
}

export const MAX_CLIP_ROWS = 40;
/** Without a known length times run up to 23:59:59. */
export const NO_LENGTH_LIMIT = 86_399;

const whole = (d: number | null): number | null => (d !== null && d > 0 ? Math.floor(d) : null);

export function normaliseRow(row: ClipRow, length: number | null, change: Partial<ClipRow> = {}): ClipRow {
  const next = { ...row, ...change };
  const d = whole(length);
  const greatestStart = d === null ? Infinity : Math.max(0, d - 1);
  let start = Math.min(Math.max(0, Math.floor(next.start)), greatestStart);
  let end = next.end;
  if (end !== null) {
    end = Math.floor(end);
    if (d === null) {
      if (end <= start) end = start + 1;
    } else {
      end = Math.min(Math.max(end, start + 1), d);
    }
  } else if (d !== null) {
    end = d;
  }
  if (end !== null && end <= start) start = Math.max(0, end - 1);
  return { ...next, start, end };
}

const wholeRow = (length: number | null): ClipRow => ({ start: 0, end: whole(length), label: '', enabled: true });

export function rowsFromClips(clips: readonly PlaylistClip[], length: number | null): ClipRow[] {
  const rows =
    clips.length === 0
      ? [wholeRow(length)]
      : clips.map((c) => ({
          start: c.startSec,
          end: c.endSec ?? whole(length),
          label: c.label ?? '',
          enabled: c.enabled !== false,
        }));
  return rows.map((r) => normaliseRow(r, length));
}

export function nextStart(row: ClipRow, length: number | null): number {
  if (row.end !== null) return Math.floor(row.end) + 1;
  return whole(length) ?? Math.floor(row.start) + 1;
}

export function hasRoomAfter(rows: readonly ClipRow[], length: number | null): boolean {
  const d = whole(length);
  const last = rows[rows.length - 1];
  if (!last) return d === null || d > 1;
  if (last.end === null && d === null) return false;
  if (d === null) return true;
  return nextStart(last, length) <= d - 1;
}

/** The row Add appends, or null when no time remains after the last row. */
export function addedRow(rows: readonly ClipRow[], length: number | null): ClipRow | null {
  if (rows.length >= MAX_CLIP_ROWS || !hasRoomAfter(rows, length)) return null;
  const last = rows[rows.length - 1];
  const start = last ? nextStart(last, length) : 0;
  return normaliseRow({ start, end: whole(length), label: '', enabled: true }, length);
}

/** The clips the rows stand for; a lone whole-video row stands for none. */
export function clipsFromRows(rows: readonly ClipRow[], length: number | null): PlaylistClip[] {
  const d = whole(length);
  const clips: PlaylistClip[] = [];
  for (const raw of rows) {
    const row = normaliseRow(raw, length);
    const end = row.end === null || (d !== null && row.end >= d) ? null : row.end;
    const label = row.label.trim();
    if (row.start === 0 && end === null && !label && row.enabled) continue;
    clips.push({ startSec: row.start, endSec: end, label: label || null, ...(row.enabled ? {} : { enabled: false }) });
  }
  return clips;
}

export function sameClips(a: readonly PlaylistClip[], b: readonly PlaylistClip[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (c, i) =>
        c.startSec === b[i].startSec &&
        (c.endSec ?? null) === (b[i].endSec ?? null) &&
        (c.label?.trim() || null) === (b[i].label?.trim() || null) &&
        (c.enabled !== false) === (b[i].enabled !== false),
    )
  );
}

/** What a save sends: the clips, null for none, or undefined when nothing changed. */
export function clipsToSave(
  rows: readonly ClipRow[],
  length: number | null,
  item: PlaylistItemClips,
): PlaylistClip[] | null | undefined {
  const clips = clipsFromRows(rows, length);
  if (sameClips(clips, clipsOf(item))) return undefined;
  return clips.length > 0 ? clips : null;
}

/** Bounds of a row's two pickers. */
export function pickerBounds(row: ClipRow, length: number | null) {
  const d = whole(length);
  const limit = row.end ?? d ?? NO_LENGTH_LIMIT;
  return {
    start: { min: 0, max: Math.max(0, limit - 1) },
    end: { min: row.start + 1, max: d ?? NO_LENGTH_LIMIT, shown: row.end ?? d ?? NO_LENGTH_LIMIT },
  };
}

interface Hms {
  readonly h: number;
  readonly m: number;
  readonly s: number;
}

const split = (t: number): Hms => ({ h: Math.floor(t / 3600), m: Math.floor((t % 3600) / 60), s: t % 60 });
const range = (from: number, to: number) => Array.from({ length: Math.max(0, to - from + 1) }, (_, i) => from + i);

/** The choices of the three lists of a time picker for the value shown. */
export function pickerChoices(value: number, min: number, max: number) {
  const lo = Math.max(0, Math.floor(min));
  const hi = Math.max(lo, Math.floor(max));
  const v = split(Math.min(Math.max(Math.floor(value), lo), hi));
  const a = split(lo);
  const b = split(hi);
  return { value: v, ...choicesFor(v, a, b) };
}

function choicesFor(v: Hms, a: Hms, b: Hms) {
  const minutes = range(v.h === a.h ? a.m : 0, v.h === b.h ? b.m : 59);
  const atLow = v.h === a.h && v.m === a.m;
  const atHigh = v.h === b.h && v.m === b.m;
  return { hours: range(a.h, b.h), minutes, seconds: range(atLow ? a.s : 0, atHigh ? b.s : 59) };
}

/** The seconds after choosing one part; the others are brought into the ranges offered. */
export function pickPart(value: number, min: number, max: number, part: keyof Hms, chosen: number): number {
  const { value: v } = pickerChoices(value, min, max);
  const lo = Math.max(0, Math.floor(min));
  const hi = Math.max(lo, Math.floor(max));
  const a = split(lo);
  const b = split(hi);
  const next = { ...v, [part]: chosen };
  const clamp = (n: number, list: number[]) => Math.min(Math.max(n, list[0] ?? n), list[list.length - 1] ?? n);
  next.m = clamp(next.m, choicesFor(next, a, b).minutes);
  next.s = clamp(next.s, choicesFor(next, a, b).seconds);
  return Math.min(Math.max(next.h * 3600 + next.m * 60 + next.s, lo), hi);
}

/** minutes:seconds, or hours:minutes:seconds from one hour up. */
export function formatClock(seconds: number): string {
  const { h, m, s } = split(Math.max(0, Math.floor(seconds)));
  const ss = String(s).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${ss}` : `${m}:${ss}`;
}
