// The video id rules belong to the worship media; the doxology field reads links with them.
export { DEFAULT_DOXOLOGY_VIDEO_ID, parseVideoId, watchLink } from '../../worship';
