// The ways a show ends, shared by the projector and the presenter.
import { publishOnce, type Role } from './channel';
import { deleteDeck } from './deckStore';
import { removeSessionRecord } from './record';
import { closeCurrentSlideshowWindow } from './windows';

/** Clears what the show stored: the deck and the record. */
export async function clearSession(sessionId: string): Promise<void> {
  await deleteDeck(sessionId).catch((error: unknown) => console.warn('The slideshow deck stays stored', error));
  removeSessionRecord(sessionId);
}

/** The operator ends the show: every window hears it, storage is cleared, this window closes. */
export async function endShow(sessionId: string, role: Role): Promise<void> {
  publishOnce(sessionId, { type: 'close', from: role });
  await clearSession(sessionId);
  await closeCurrentSlideshowWindow();
}
