// What the client needs from the desktop host. Outside the host there is none and every
// caller takes its browser path instead; the host's page half installs itself at start.
export interface HostPlatform {
  // The origin the host serves the interface from (scheme and authority, no slash).
  readonly localOrigin: string;
  // An HTTP request made by the host itself, so no cross-origin rules apply.
  fetch(url: string, init: RequestInit): Promise<Response>;
  // Writes the bytes into the download folder without overwriting; returns the path.
  saveDownload(bytes: Uint8Array, fileName: string, folder: string): Promise<string>;
  defaultDownloadDir(): Promise<string>;
  // Folder dialog, single selection; null when cancelled.
  chooseFolder(startIn: string): Promise<string | null>;
  reveal(path: string): Promise<void>;
}

let host: HostPlatform | null = null;

export function installHostPlatform(platform: HostPlatform | null): void {
  host = platform;
}

export function hostPlatform(): HostPlatform | null {
  return host;
}
