// Places for the worship media drawn over projected slides. The worship players plug in here
// (`setProjectorPlayers`); until they do, the places stay empty.
import type { ComponentType } from 'react';
import type { SessionRecord } from './record';

export interface DoxologySlotProps {
  readonly videoId: string;
}

export interface WorshipSlotProps {
  readonly worship: NonNullable<SessionRecord['worship']>;
}

export interface ProjectorPlayers {
  Doxology?: ComponentType<DoxologySlotProps>;
  WorshipPanel?: ComponentType<WorshipSlotProps>;
}

let players: ProjectorPlayers = {};

export function setProjectorPlayers(next: ProjectorPlayers): void {
  players = next;
}

export const projectorPlayers = (): ProjectorPlayers => players;

/** Inside these, keys and clicks belong to the control, not to slide changes. */
export const CONTROL_SELECTOR =
  'button, a, input, select, textarea, iframe, video, audio, [role="button"], [data-worship-dock], [data-doxology-thumbnail]';

export function isControlTarget(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(CONTROL_SELECTOR) !== null;
}
