// The service client: requests with credentials and renewal, the JSON and error rules,
// error texts, file transfers and downloads.
export { ApiError, apiErrorCode, errorMessageOf } from './errors';
export { readJson, errorOfResponse } from './json';
export { messageForError, messageForFailure, type MessageLookup } from './messages';
export { backendRequest, guestRequest } from './request';
export { apiBaseUrl } from './base';
export { openExternal } from './links';
export { setTransport } from './transport';
export { installSessionCredentials, storedApiKey, storeApiKey } from './credentials';
export {
  startHost,
  getHost,
  type Host,
  type HostWindow,
  type Monitor,
  type CreateWindowOptions,
  type WindowState,
  type UpdateOffer,
  type UpdateProgress,
  UPDATER_UNAVAILABLE,
} from './host';
export { localStore, storedKeys, readStored, writeStored, removeStored } from './storage';
export { openEventStream } from './events';
export {
  uploadFile,
  type UploadMetadata,
  type UploadProgress,
  type ProgressCallback,
  type UploadAnswer,
} from './upload';
export {
  fetchStoredFile,
  fetchPresentationPreview,
  saveDownloadedFile,
  customDownloadDir,
  setCustomDownloadDir,
  effectiveDownloadDir,
  chooseDownloadFolder,
  revealSavedFile,
} from './files';
export { comingSunday, nextFreeSunday, isoLocalDate } from './dates';
export { enterFullscreen, isPageFullscreen, leaveFullscreen } from './fullscreen';
