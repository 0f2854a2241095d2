// The slides pane: thumbnails of the edited entries, dragged onto another slide to reorder,
// with check boxes in batch mode.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslate } from '../../i18n';
import { slideIdentity, type SlideEntry } from '../../presentation';
import { SlideThumbnail } from '../SlideThumbnail';
import type { EditorSession } from './session';

/** Draws its thumbnail once it comes near the pane's view: a long deck opens without drawing every slide. */
function WhenNear({ children }: { children: ReactNode }) {
  const box = useRef<HTMLDivElement>(null);
  const [near, setNear] = useState(typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    if (near || !box.current) return;
    const observer = new IntersectionObserver((seen) => seen.some((e) => e.isIntersecting) && setNear(true), {
      rootMargin: '300px 0px',
    });
    observer.observe(box.current);
    return () => observer.disconnect();
  }, [near]);
  return near ? children : <div ref={box} className="slide-editor__thumb-placeholder" />;
}

export function SlidePane(props: { session: EditorSession; locked: boolean }) {
  const t = useTranslate();
  const { session, locked } = props;
  const s = session.getState();
  const [dragged, setDragged] = useState<number | null>(null);
  const pptx = s.workingCopy?.bytes ?? null;
  const toggle = (entry: SlideEntry) => {
    const next = new Set(s.batch);
    const id = slideIdentity(entry);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    session.set({ batch: next });
  };
  return (
    <nav className="slide-editor__slides" aria-label={t('bulletin.editSlidesSlideList')}>
      {dragged !== null && <p className="slide-editor__drop-hint">{t('ppt.dropToReorder')}</p>}
      <ol>
        {session.entries.map((entry, i) => (
          <li
            key={slideIdentity(entry)}
            className="slide-editor__slide"
            draggable={!locked && !s.saving}
            data-dragging={dragged === i || undefined}
            onDragStart={(event) => {
              event.dataTransfer.effectAllowed = 'move';
              event.dataTransfer.setData('text/plain', String(i));
              setDragged(i);
            }}
            onDragOver={(event) => {
              if (dragged !== null) event.preventDefault();
            }}
            onDrop={(event) => {
              event.preventDefault();
              const from = dragged ?? Number(event.dataTransfer.getData('text/plain'));
              setDragged(null);
              if (Number.isInteger(from)) session.reorder(from, i);
            }}
            onDragEnd={() => setDragged(null)}
          >
            {s.batch && (
              <input
                type="checkbox"
                className="slide-editor__batch"
                aria-label={t('slides.number', { number: i + 1 })}
                checked={s.batch.has(slideIdentity(entry))}
                onChange={() => toggle(entry)}
              />
            )}
            <WhenNear>
              <SlideThumbnail
                entry={entry}
                pptx={pptx}
                position={i + 1}
                current={i === s.focus}
                onClick={() => session.selectSlide(i)}
              />
            </WhenNear>
          </li>
        ))}
      </ol>
    </nav>
  );
}
