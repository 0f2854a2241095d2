// Build settings of the interface's half of automatic updates.

// How often the automatic loop asks the host's updater.
export const UPDATE_INTERVAL_MS = 3_600_000;

// How long the banner keeps saying that an automatic update did not finish.
export const FAILED_BANNER_MS = 8000;

// No automatic update lands just before or during the Sunday service: from Saturday 18:00 to
// Sunday 14:00 local time the loop holds back (a manual check does not). Days as Date.getDay().
export const SERVICE_HOLD = {
  from: { day: 6, hour: 18 },
  until: { day: 0, hour: 14 },
} as const;

// The update site's start page (the primary update server), where the installer can be
// downloaded by hand.
export const UPDATE_SITE_URL = 'https://updates.ellenvale-church.org/';
