// Slide thumbnails and the stand-in for slides not yet in the package. A stored slide is drawn
// by the slide view itself with its unsaved edits; a new or pending one shows its first
// picture, else its number.
import { slideDisplayImageUrl, type PptxSource, type SlideEntry } from '../presentation';
import { useTranslate } from '../i18n';
import { SlideView } from './SlideView';

export function canDrawFromPackage(entry: SlideEntry, pptx: PptxSource | null | undefined): boolean {
  return !!pptx && !!entry.slidePath && !entry.isNew && !entry.pending;
}

interface ThumbnailProps {
  readonly entry: SlideEntry;
  readonly pptx?: PptxSource | null;
  /** Position number shown on the thumbnail (1-based). */
  readonly position: number;
  readonly current?: boolean;
  readonly onClick?: () => void;
}

export function SlideThumbnail({ entry, pptx, position, current, onClick }: ThumbnailProps) {
  const t = useTranslate();
  const picture = slideDisplayImageUrl(entry, 0);
  let body;
  if (canDrawFromPackage(entry, pptx)) {
    body = (
      <SlideView
        slide={entry}
        pptx={pptx}
        slideXmlOverride={entry.slideXmlOverride}
        shapeTextOverrides={entry.shapeTextOverrides}
        emptyLabel={String(position)}
      />
    );
  } else {
    body = (
      <div className="slide-thumbnail-fallback">{picture ? <img src={picture} alt="" /> : <span>{position}</span>}</div>
    );
  }
  return (
    <button
      type="button"
      className="slide-thumbnail"
      aria-current={current ? 'true' : undefined}
      aria-label={t('slides.number', { number: position })}
      onClick={onClick}
    >
      {body}
      <span className="slide-thumbnail-number">{position}</span>
    </button>
  );
}

/** A slide that cannot be drawn from the package, drawn from its entry: background, pictures, text. */
export function SlideEntryPreview({ entry }: { entry: SlideEntry }) {
  const background =
    entry.backgroundReplacement && entry.backgroundPreviewUrl
      ? { backgroundImage: `url("${entry.backgroundPreviewUrl}")` }
      : entry.backgroundKind === 'image' && entry.backgroundPreviewUrl
        ? { backgroundImage: `url("${entry.backgroundPreviewUrl}")` }
        : entry.backgroundColor
          ? { backgroundColor: `#${entry.backgroundColor}` }
          : undefined;
  const pictures = entry.imageUrls.map((_, i) => slideDisplayImageUrl(entry, i)).filter(Boolean);
  const [title, ...lines] = entry.textLines;
  return (
    <div className="slide-entry-preview" style={background}>
      {pictures.map((url) => (
        <img key={url} src={url} alt="" />
      ))}
      {(title || lines.length > 0) && (
        <div className="slide-entry-preview-text">
          {title && <strong>{title}</strong>}
          {lines.map((line, i) => (
            <span key={i}>{line}</span>
          ))}
        </div>
      )}
    </div>
  );
}
