// The full-screen operations are the host layer's (the worship players use them too).
export { enterFullscreen, isPageFullscreen, leaveFullscreen } from '../api';
