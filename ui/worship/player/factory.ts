// Which player the screens create: the framed real one, or a fake that tests put in its place.
import { framedPlayer } from './framed';
import type { PlayerFactory } from './types';

let factory: PlayerFactory = framedPlayer;

export function setPlayerFactory(next: PlayerFactory | null): void {
  factory = next ?? framedPlayer;
}

export const playerFactory = (): PlayerFactory => factory;
