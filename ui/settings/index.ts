// Settings: the settings screen (loaded on first use) and the automatic updates with their
// banner above the frame.
export { UpdateBanner } from './UpdateBanner';

export const loadSettingsScreen = () => import('./SettingsScreen');
