// The service client: requests with credentials and renewal, the JSON and error rules,
// error texts, file transfers and downloads.
export { apiBaseUrl, fullUrl, rewriteLocalAddress } from './base';
export { ApiError, apiErrorCode, errorMessageOf } from './errors';
export { readJson, errorCodeOfBody, errorOfResponse } from './json';
export { messageForError, messageForFailure, errorCodeOf, BUILT_IN_ERROR_TEXTS, type MessageLookup } from './messages';
export { backendRequest, authHeaders, CLIENT_MARKER } from './request';
export { rawFetch, setTransport, type Transport } from './transport';
export {
  installSessionCredentials,
  storedApiKey,
  storeApiKey,
  tokenForRequest,
  type SessionCredentials,
} from './credentials';
export {
  startHost,
  getHost,
  isHost,
  desktopHost,
  setHostForTests,
  type Host,
  type HostWindow,
  type Monitor,
  type CreateWindowOptions,
  type WindowState,
} from './host';
export { localStore, storedKeys, readStored, writeStored, removeStored, readSetting, writeSetting } from './storage';
export { openEventStream } from './events';
export {
  uploadFile,
  CHUNK_THRESHOLD,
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
