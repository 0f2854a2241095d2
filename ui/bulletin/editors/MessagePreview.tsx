// The side column of the message editor: the slides of the presentation appended after the
// message slide, one card each, read again whenever the appended presentation changes.
import { useEffect, useRef, useState } from 'react';
import { fetchStoredFile, messageForFailure } from '../../api';
import { useTranslate, type MessageKey } from '../../i18n';
import { parsePptxSlidesDetailed, pptxFile, type SlideEntry } from '../../presentation';

export type PreviewSource = { kind: 'blob'; blobId: string } | { kind: 'local'; file: File } | null;

export function useAppendedSlides(source: PreviewSource) {
  const t = useTranslate();
  const [slides, setSlides] = useState<SlideEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const generation = useRef(0);
  useEffect(() => {
    const mine = ++generation.current;
    setError(null);
    if (!source) {
      setSlides([]);
      setLoading(false);
      return;
    }
    setLoading(true);
    const read =
      source.kind === 'blob'
        ? fetchStoredFile(source.blobId).then((bytes) =>
            parsePptxSlidesDetailed(pptxFile(bytes, 'message.pptx'), { sourceItemId: `message:${source.blobId}` }),
          )
        : parsePptxSlidesDetailed(source.file, {
            sourceItemId: `message:local:${source.file.name}:${source.file.lastModified}`,
          });
    read
      .then((entries) => mine === generation.current && setSlides(entries))
      .catch((e: unknown) => {
        if (mine !== generation.current) return;
        setSlides([]);
        setError(messageForFailure(e, 'preview_failed', (key) => t(key as MessageKey)));
      })
      .finally(() => mine === generation.current && setLoading(false));
  }, [source, t]);
  return { slides, loading, error };
}

function SlideCard({ slide, total }: { readonly slide: SlideEntry; readonly total: number }) {
  const t = useTranslate();
  const lines = slide.textLines.filter((line) => line.trim() !== '');
  const picture = slide.imageUrls[0];
  return (
    <figure className="message-slide" data-testid="message-slide">
      {picture ? (
        <img src={picture} alt="" />
      ) : (
        <div className="message-slide__text">{(lines.length ? lines : [slide.title]).join('\n')}</div>
      )}
      {picture && lines.length > 0 && (
        <ul className="message-slide__lines">
          {lines.map((line, i) => (
            <li key={i}>{line}</li>
          ))}
        </ul>
      )}
      <figcaption>{t('preview.slideCounter', { current: slide.index, total })}</figcaption>
    </figure>
  );
}

export function MessagePreview({ source }: { readonly source: PreviewSource }) {
  const t = useTranslate();
  const { slides, loading, error } = useAppendedSlides(source);
  return (
    <aside className="message-preview" data-testid="message-preview">
      <h3 className="editor-group__title">{t('bulletin.messagePptxPreviewTitle')}</h3>
      {error && <p className="notice notice--error">{error}</p>}
      {loading ? (
        <p className="editor-hint">{t('bulletin.messagePptxPreviewLoading')}</p>
      ) : slides.length === 0 ? (
        <p className="editor-empty">{t('bulletin.messagePptxPreviewEmpty')}</p>
      ) : (
        slides.map((slide) => <SlideCard key={slide.index} slide={slide} total={slides.length} />)
      )}
    </aside>
  );
}
