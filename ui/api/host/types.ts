// What every caller uses, inside the desktop host or in a browser alike.

// Positions and sizes in physical pixels, as the host's monitor list gives them.
export interface Monitor {
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  scaleFactor: number;
}

export interface CreateWindowOptions {
  label: string;
  // The entry page plus a hash route ("/index.html#/bulletin/slideshow/projector?session=…").
  url: string;
  title?: string;
  width?: number;
  height?: number;
  // Browser pop-ups only: where to place the new window.
  left?: number;
  top?: number;
  fullscreen?: boolean;
  focus?: boolean;
  resizable?: boolean;
  decorations?: boolean;
  visible?: boolean;
}

export interface WindowState {
  label: string;
  title: string;
  x: number;
  y: number;
  width: number;
  height: number;
  scaleFactor: number;
  fullscreen: boolean;
  maximized: boolean;
  focused: boolean;
  visible: boolean;
  decorated: boolean;
  resizable: boolean;
}

// One window of the application: the current one, or one named by its label.
export interface HostWindow {
  readonly label: string;
  show(): Promise<void>;
  hide(): Promise<void>;
  focus(): Promise<void>;
  close(): Promise<void>;
  maximize(): Promise<void>;
  setFullscreen(on: boolean): Promise<void>;
  isFullscreen(): Promise<boolean>;
  setDecorations(on: boolean): Promise<void>;
  setPosition(x: number, y: number): Promise<void>;
  setSize(width: number, height: number): Promise<void>;
  state(): Promise<WindowState>;
  currentMonitor(): Promise<Monitor | null>;
  // Called with the new size in physical pixels; returns the function that stops it.
  onResized(handler: (size: { width: number; height: number }) => void): () => void;
}

// An update the host's updater offers: a version newer than the running one.
export interface UpdateOffer {
  version: string;
  currentVersion: string;
  date?: string;
  body?: string;
}

// Progress of an update's download and install, in the order the host reports it.
export type UpdateProgress =
  { event: 'Started'; contentLength?: number } | { event: 'Progress'; chunkLength: number } | { event: 'Finished' };

export interface Host {
  // True inside the desktop host.
  readonly isDesktop: boolean;
  // The origin the interface is served from (scheme and authority, no slash): the host's
  // local origin inside the desktop host.
  readonly localOrigin: string;
  // Requests to any http(s) server; inside the host they are made by the host, so no
  // cross-origin rules apply.
  fetch(url: string, init?: RequestInit): Promise<Response>;
  // Inside the host: written into the folder (the default downloads folder when empty)
  // without overwriting, and the path returned. In a browser: a browser download, null.
  saveDownload(bytes: Uint8Array, fileName: string, folder: string): Promise<string | null>;
  // The system's downloads folder; empty in a browser.
  defaultDownloadDir(): Promise<string>;
  // Folder dialog, single selection; null when cancelled or in a browser.
  chooseFolder(startIn: string): Promise<string | null>;
  openUrl(url: string): Promise<void>;
  // Shows the file selected in the file manager; nothing in a browser.
  reveal(path: string): Promise<void>;
  restart(): Promise<void>;
  // The updater: null when the running version is current. Both fail with the code
  // `updater_unavailable` where the host has no updater (always in a browser).
  checkForUpdate(): Promise<UpdateOffer | null>;
  // Completes once the verified installer has been started.
  downloadAndInstallUpdate(onProgress: (progress: UpdateProgress) => void): Promise<void>;
  // The version kept from before the last update, or null when there is none.
  previousUpdateVersion(): Promise<string | null>;
  // Switches back to that version (the next restart starts it) and gives its version; the
  // version left is not installed again automatically.
  returnToPreviousVersion(): Promise<string>;
  // The running version; empty in a browser.
  appVersion(): Promise<string>;
  appIdentifier(): Promise<string>;
  // Windows of the application, by label.
  windowLabels(): Promise<string[]>;
  currentWindow(): HostWindow;
  window(label: string): HostWindow;
  // Resolves once the window exists; fails with the host's error (a blocked pop-up in a browser).
  createWindow(options: CreateWindowOptions): Promise<HostWindow>;
  monitors(): Promise<Monitor[]>;
  primaryMonitor(): Promise<Monitor | null>;
  // Application events across windows.
  emit(event: string, payload?: unknown, target?: string): Promise<void>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}
