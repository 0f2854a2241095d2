// How a clip is written on a tag or in the read-only list: its name and its range.
import type { Translate } from '../../i18n';
import { formatClock } from '../clipRows';
import type { PlaylistClip } from '../playback';

export function clipTagText(clip: PlaylistClip, index: number, t: Translate): string {
  const name = clip.label?.trim() || t('bulletin.worshipClipUntitled', { n: index + 1 });
  const start = Number.isFinite(clip.startSec) ? formatClock(clip.startSec) : '0:00';
  const end = clip.endSec === null ? '—' : formatClock(clip.endSec);
  const skipped = clip.enabled === false ? ` · ${t('bulletin.worshipClipSkipped')}` : '';
  return `${name} ${start}–${end}${skipped}`;
}
