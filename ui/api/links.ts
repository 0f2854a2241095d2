import type { Host } from './host';

// Opens an address in the default browser through the host; where the host cannot, in a new
// browser window that cannot reach back into this one.
export async function openExternal(host: Host, url: string): Promise<void> {
  try {
    await host.openUrl(url);
  } catch {
    window.open(url, '_blank', 'noopener');
  }
}
