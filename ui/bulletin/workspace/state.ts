// What the workspace screen draws: the state the controller keeps and every part changes
// through its `update`.
import type { DeckMetadata, RequestedSlide } from '../preview';
import type { AnnouncementItem, BulletinRecord } from '../record';
import type { BulletinListItem } from './service';

export interface WorkspaceState {
  list: BulletinListItem[];
  selectedId: string | null;
  record: BulletinRecord | null;
  /** The listed announcements (not theme items), which the announcement editor edits. */
  announcementList: AnnouncementItem[];
  loading: boolean;
  saving: boolean;
  autoSaving: boolean;
  /** A slide upload or another direct write of the workspace runs. */
  writing: boolean;
  busySection: string | null;
  errorLine: string | null;
  /** A message key, shown until another operation replaces it. */
  successLine: string | null;
  /** A downloaded file the host saved, offered to reveal while its success line shows. */
  savedDownload: { line: string; path: string } | null;
  selectedSection: string;
  previewSection: string;
  stepIndex: number;
  currentSlide: number;
  /** Increased whenever the preview should scroll to the preview section. */
  scrollRequest: number;
  /** A slide the preview is asked to show (cover editor, running slideshow). */
  slideRequest: RequestedSlide | null;
  /** What the preview's deck holds, for the slideshow start. */
  deckMetadata: DeckMetadata | null;
  playlistRefresh: number;
  /** Increased when a stored file behind the deck changed: the preview builds again. */
  previewRefresh: number;
  /** The outcome of a return from the video service's sign-in, kept for the worship step. */
  worshipSignInReturn: { outcome: string; reason: string | null } | null;
}

export const initialState: WorkspaceState = {
  list: [],
  selectedId: null,
  record: null,
  announcementList: [],
  loading: true,
  saving: false,
  autoSaving: false,
  writing: false,
  busySection: null,
  errorLine: null,
  successLine: null,
  savedDownload: null,
  selectedSection: 'cover',
  previewSection: 'cover',
  stepIndex: 0,
  currentSlide: 1,
  scrollRequest: 0,
  slideRequest: null,
  deckMetadata: null,
  playlistRefresh: 0,
  previewRefresh: 0,
  worshipSignInReturn: null,
};

/** How a part of the workspace reads and changes the state. */
export interface StateAccess {
  state(): WorkspaceState;
  update(patch: Partial<WorkspaceState>): void;
}
