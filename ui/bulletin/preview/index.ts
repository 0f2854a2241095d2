// The deck preview of the workspace's right-hand column and the deck downloads.
export { DeckPreview, type DeckPreviewProps, type RequestedSlide } from './DeckPreview';
export type { DeckMetadata, ShownDeck } from './deck';
export { DownloadMenu, type DownloadMenuProps } from './DownloadMenu';
export { RevealButton } from './PreviewParts';
