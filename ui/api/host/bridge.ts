// The object the desktop host puts on the window before the page's scripts run
// (its source is src/bridge/host_bridge.js). Its presence is how the interface
// knows it runs inside the host.

export interface InvokeOptions {
  headers?: Record<string, string>;
  // Raw bytes sent with the call.
  body?: ArrayBuffer | Uint8Array;
  // The answer carries bytes, attached to the value as `body`.
  binary?: boolean;
}

export interface HostBridge {
  readonly label: string;
  invoke<T = unknown>(command: string, args?: Record<string, unknown>, options?: InvokeOptions): Promise<T>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __PELORIN_HOST__?: HostBridge;
  }
}

export function findBridge(): HostBridge | null {
  if (typeof window === 'undefined') return null;
  return window.__PELORIN_HOST__ ?? null;
}

// The origin the page was loaded from; empty where there is no page (tests without a DOM).
export function pageOrigin(): string {
  return typeof location === 'undefined' ? '' : location.origin;
}
