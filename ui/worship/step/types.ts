// What the worship step needs from the bulletin it belongs to (the workspace supplies it).
import type { MessageKey } from '../../i18n';

export interface WorshipFields {
  servicePlaylistId?: string;
  worshipPresentationMode?: string;
  worshipLyricsPptxBlobId?: string | null;
}

export interface WorshipBulletin {
  readonly id: string;
  readonly serviceDate: string;
  readonly servicePlaylistId: string;
  readonly mode: string;
  readonly lyricsBlobId: string | null;
}

export interface WorshipStepHost {
  readonly bulletin: WorshipBulletin;
  /** May manage bulletins: presentation format, lyrics file, invitations. */
  readonly canManage: boolean;
  /** May edit the songs (managers and the worship team). */
  readonly canEdit: boolean;
  /** Increased whenever the playlist must be read again (live updates). */
  readonly playlistRefresh: number;
  /** Back from the video service's sign-in. */
  readonly signInReturn: { readonly outcome: string; readonly reason: string | null } | null;
  /** A change of the record in memory only. */
  setLocal(fields: WorshipFields): void;
  /** PATCH of the bulletin; resolves with the fields as the service answered them. */
  patch(fields: WorshipFields): Promise<WorshipFields>;
  /** The playlist changed: the deck preview reads it again. */
  playlistChanged(): void;
  lyricsChanged(): void;
}

export interface StepLines {
  success(key: MessageKey, values?: Record<string, string | number>): void;
  error(text: string | null): void;
}
