// The slideshow: the bus between windows, the controller with the presenter view, the
// projector window, and the "Present" launcher the workspace mounts.
export { ProjectorScreen } from './ProjectorScreen';
export { PresenterScreen } from './PresenterScreen';
export { SlideshowLauncher, type SlideshowLauncherProps, type LauncherMetadata } from './SlideshowLauncher';
export { useSlideshowFollow } from './useSlideshowFollow';
export {
  setProjectorPlayers,
  type ProjectorPlayers,
  type DoxologySlotProps,
  type WorshipSlotProps,
} from './playerSlots';
