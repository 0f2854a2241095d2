// Cropping a picture or the background: a rectangle drawn over the image (first inset 5 % on
// every side), confirmed when at least 4 × 4 pixels; the cropped image is handed back.
import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { useTranslate } from '../../i18n';
import { cropImageBlob, type CropRect } from '../../presentation';
import { RIBBON_ATTRIBUTE } from '../TextEditor';

interface Props {
  readonly image: Blob;
  readonly onCropped: (image: Blob) => void;
  readonly onClose: () => void;
  readonly onError: (error: unknown) => void;
}

export function CropDialog({ image: source, onCropped, onClose, onError }: Props) {
  const t = useTranslate();
  const image = useRef<HTMLImageElement>(null);
  const [url, setUrl] = useState('');
  useEffect(() => {
    const made = URL.createObjectURL(source);
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [source]);
  const [natural, setNatural] = useState<{ w: number; h: number } | null>(null);
  const [rect, setRect] = useState<CropRect | null>(null);
  const [start, setStart] = useState<{ x: number; y: number } | null>(null);

  const point = (event: PointerEvent) => {
    const box = image.current!.getBoundingClientRect();
    const scale = natural!.w / box.width;
    const clamp = (v: number, max: number) => Math.max(0, Math.min(max, v));
    return {
      x: clamp((event.clientX - box.left) * scale, natural!.w),
      y: clamp((event.clientY - box.top) * scale, natural!.h),
    };
  };
  const big = !!rect && rect.width >= 4 && rect.height >= 4;
  const confirm = async () => {
    if (!rect || !big) return;
    try {
      onCropped(await cropImageBlob(source, rect));
    } catch (error) {
      onError(error);
    }
  };
  const scaleOf = (v: number, of: number) => `${(v / of) * 100}%`;
  return (
    <div className="slide-editor__modal" role="dialog" aria-label={t('ppt.cropTitle')} {...{ [RIBBON_ATTRIBUTE]: '' }}>
      <h3>{t('ppt.cropTitle')}</h3>
      <p className="muted">{t('ppt.cropHint')}</p>
      <div
        className="slide-editor__crop"
        onPointerDown={(e) => {
          if (!natural) return;
          e.currentTarget.setPointerCapture(e.pointerId);
          const p = point(e);
          setStart(p);
          setRect({ x: p.x, y: p.y, width: 0, height: 0 });
        }}
        onPointerMove={(e) => {
          if (!start || !natural) return;
          const p = point(e);
          setRect({
            x: Math.min(p.x, start.x),
            y: Math.min(p.y, start.y),
            width: Math.abs(p.x - start.x),
            height: Math.abs(p.y - start.y),
          });
        }}
        onPointerUp={() => setStart(null)}
      >
        <img
          ref={image}
          src={url || undefined}
          alt=""
          draggable={false}
          onLoad={(e) => {
            const w = e.currentTarget.naturalWidth;
            const h = e.currentTarget.naturalHeight;
            setNatural({ w, h });
            setRect({ x: w * 0.05, y: h * 0.05, width: w * 0.9, height: h * 0.9 });
          }}
        />
        {rect && natural && (
          <div
            className="slide-editor__crop-rect"
            style={{
              left: scaleOf(rect.x, natural.w),
              top: scaleOf(rect.y, natural.h),
              width: scaleOf(rect.width, natural.w),
              height: scaleOf(rect.height, natural.h),
            }}
          />
        )}
      </div>
      <div className="cluster">
        <button type="button" className="button button--primary" disabled={!big} onClick={() => void confirm()}>
          {t('common.confirm')}
        </button>
        <button type="button" className="button button--quiet" onClick={onClose}>
          {t('common.cancel')}
        </button>
      </div>
    </div>
  );
}
