// The displays a show can be projected to: the host's monitors, else the browser's
// multi-screen details, else the window's own screen. Never fails, never empty.
import { getHost, readStored, writeStored, type Monitor } from '../api';

export interface DisplayDescriptor {
  id: string;
  index: number;
  label: string;
  primary: boolean;
  current: boolean;
  left: number;
  top: number;
  width: number;
  height: number;
  /** The four numbers are physical pixels from the host's monitor list. */
  physical?: boolean;
}

export const DISPLAY_PREFERENCE_KEY = 'bulletin-slideshow-display';

interface ScreenLike {
  left?: number;
  top?: number;
  availLeft?: number;
  availTop?: number;
  width: number;
  height: number;
  availWidth?: number;
  availHeight?: number;
  label?: string;
  isPrimary?: boolean;
}

const samePlace = (a: Monitor | null, m: Monitor) => !!a && a.x === m.x && a.y === m.y;

export function monitorDisplays(monitors: readonly Monitor[], primary: Monitor | null, current: Monitor | null) {
  return monitors.map<DisplayDescriptor>((m, i) => ({
    id: m.name.trim() || `${i}:${m.x},${m.y}`,
    index: i + 1,
    label: '',
    primary: samePlace(primary, m),
    current: samePlace(current, m),
    left: m.x,
    top: m.y,
    width: m.width,
    height: m.height,
    physical: true,
  }));
}

const num = (...values: (number | undefined)[]) => values.find((v) => typeof v === 'number') ?? 0;

export function screenDisplay(s: ScreenLike, i: number, primary: boolean, current: boolean): DisplayDescriptor {
  return {
    id: `${i}:${num(s.left, s.availLeft)},${num(s.top, s.availTop)}:${s.width}x${s.height}`,
    index: i + 1,
    label: (s.label ?? '').trim(),
    primary,
    current,
    left: num(s.availLeft, s.left),
    top: num(s.availTop, s.top),
    width: s.availWidth ?? s.width,
    height: s.availHeight ?? s.height,
  };
}

async function hostDisplays(): Promise<DisplayDescriptor[]> {
  const host = getHost();
  const monitors = await host.monitors();
  const [primary, current] = await Promise.all([
    host.primaryMonitor().catch(() => null),
    host
      .currentWindow()
      .currentMonitor()
      .catch(() => null),
  ]);
  return monitorDisplays(monitors, primary, current);
}

type ScreenDetailsWindow = Window & {
  getScreenDetails?: () => Promise<{ screens: ScreenLike[]; currentScreen: ScreenLike }>;
};

async function browserDisplays(): Promise<DisplayDescriptor[]> {
  const w = window as ScreenDetailsWindow;
  if (!w.getScreenDetails) return [];
  const details = await w.getScreenDetails();
  return details.screens.map((s, i) => screenDisplay(s, i, !!s.isPrimary, s === details.currentScreen));
}

export async function listDisplays(): Promise<DisplayDescriptor[]> {
  if (getHost().isDesktop) {
    const list = await hostDisplays().catch(() => []);
    if (list.length > 0) return list;
  }
  const list = await browserDisplays().catch(() => []);
  if (list.length > 0) return list;
  return [screenDisplay(screen as ScreenLike, 0, true, true)];
}

/** The stored choice when still connected, else the first display that is not this one. */
export function preselectDisplay(displays: readonly DisplayDescriptor[], storedId: string | null) {
  return displays.find((d) => d.id === storedId) ?? displays.find((d) => !d.current) ?? displays[0] ?? null;
}

export const storedDisplayId = () => readStored(DISPLAY_PREFERENCE_KEY);
export const storeDisplayId = (id: string) => writeStored(DISPLAY_PREFERENCE_KEY, id);
