// One slide drawn from its render model, in percent of the view so the same slide draws as a
// thumbnail or full screen. In an editor it is also where text is typed into text boxes and
// where elements are selected, moved and resized.
import { useEffect, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent } from 'react';
import { normaliseOverride, overrideFromParagraphs, type PptxSource, type ShapeTextOverride } from '../presentation';
import { useTranslate } from '../i18n';
import { useSlideModel } from './useSlideModel';
import { Background, Picture, Table } from './SlideLayers';
import type { PercentBox } from './drag';
import { percentBox, useElementDrag, type Positioned } from './useElementDrag';
import { ElementFrame } from './ElementFrame';
import { loadSlideFonts } from './fonts';
import { footerOffset, shapeRole, slideWidthPt } from './layout';
import type { BackgroundLayer, Layer, ShapeLayer, SlideViewEntry } from './model';

export type { SlideViewEntry } from './model';
import { aspectRatio } from './elements';
import { autoFitFactor } from './reader';
import { overrideParagraphs, SlideParagraphs } from './SlideText';
import { ShapeOutline } from './ShapeOutline';
import { FLUSH_TEXT_EVENT, sendTextPending, TextEditor, type TextRange } from './TextEditor';
import './slides.css';

export interface TextSelection {
  readonly elementId: number;
  readonly start: number;
  readonly end: number;
}

export interface SlideViewProps {
  readonly slide?: SlideViewEntry | null;
  readonly pptx?: PptxSource | null;
  readonly loading?: boolean;
  readonly emptyLabel?: string;
  readonly caption?: string;
  readonly large?: boolean;
  readonly className?: string;
  // Editing.
  readonly editable?: boolean;
  readonly shapeTextOverrides?: Readonly<Record<number, ShapeTextOverride>>;
  readonly selectedShapeIndex?: number | null;
  readonly slideXmlOverride?: string;
  readonly selectedElementId?: number | null;
  readonly showGrid?: boolean;
  readonly showGuides?: boolean;
  readonly onSelectShape?: (shapeIndex: number | undefined, current?: ShapeTextOverride) => void;
  readonly onShapeTextChange?: (shapeIndex: number, change: { text: string }) => void;
  readonly onTextSelectionChange?: (selection: TextSelection | undefined) => void;
  readonly onSelectElement?: (elementId: number | undefined) => void;
  readonly onMoveElement?: (elementId: number, dxPct: number, dyPct: number) => void;
  readonly onResizeElement?: (elementId: number, box: PercentBox) => void;
}

interface Edit {
  readonly shapeIndex: number;
  readonly elementId: number;
  readonly startText: string;
  readonly caret?: { x: number; y: number };
}

/** A box's border: at least a pixel, else its width in points of the slide. */
function lineWidth(layer: ShapeLayer, widthPt: number): string {
  return layer.lineWidthPt ? `max(1px, ${((layer.lineWidthPt * 100) / widthPt).toFixed(4)}cqw)` : '1px';
}

function boxStyle(box: PercentBox, offset: number, z: number): CSSProperties {
  return {
    left: `${box.leftPct}%`,
    top: `${box.topPct + offset}%`,
    width: `${box.widthPct}%`,
    height: `${box.heightPct}%`,
    zIndex: z,
  };
}

export function SlideView(props: SlideViewProps) {
  const t = useTranslate();
  const { slide, pptx, slideXmlOverride, shapeTextOverrides, editable } = props;
  const model = useSlideModel(pptx, slide?.slidePath, slideXmlOverride);
  const frameRef = useRef<HTMLDivElement>(null);
  const [edit, setEdit] = useState<Edit>();
  const latest = useRef(props);
  latest.current = props;
  const { drag, startDrag } = useElementDrag(frameRef, latest);

  useEffect(() => {
    if (model) void loadSlideFonts(model).catch(() => undefined);
  }, [model]);

  // An edit does not survive a change of slide; leaving the view ends it too.
  const slideKey = `${slide?.slidePath}\n${slideXmlOverride ?? ''}`;
  const [editSlide, setEditSlide] = useState(slideKey);
  if (editSlide !== slideKey) {
    setEditSlide(slideKey);
    if (edit) setEdit(undefined);
  }
  const size = model?.slideSize ?? { cx: 9144000, cy: 5143500 };
  const ratio = aspectRatio(size);
  const frameClass = ['slide-view', props.large ? 'slide-view-large' : '', props.className ?? '']
    .filter(Boolean)
    .join(' ');
  const caption = props.caption ? <figcaption className="slide-caption">{props.caption}</figcaption> : null;

  if (props.loading || (!model && pptx && slide)) {
    return (
      <figure className={frameClass}>
        {caption}
        <div className="slide-frame slide-frame-loading" style={{ aspectRatio: ratio }} aria-busy="true">
          <span className="slide-spinner" role="status" aria-label={t('slides.loading')} />
        </div>
      </figure>
    );
  }
  if (!model || !slide || !model.layers.length) {
    return (
      <figure className={frameClass}>
        {caption}
        <div className="slide-frame slide-frame-empty" style={{ aspectRatio: ratio }}>
          <span>{props.emptyLabel ?? t('slides.empty')}</span>
        </div>
      </figure>
    );
  }

  const offset = footerOffset(model.layers);
  const widthPt = slideWidthPt(size.cx);
  const canType = (layer: ShapeLayer) => !!editable && !!props.onShapeTextChange && layer.shapeIndex !== undefined;
  const canArrange = !!editable && !!props.onSelectElement;

  const closeEdit = (text: string | undefined, current: Edit) => {
    setEdit(undefined);
    sendTextPending(false);
    if (text === undefined) latest.current.onTextSelectionChange?.(undefined);
    else if (text !== current.startText) latest.current.onShapeTextChange?.(current.shapeIndex, { text });
  };

  const paragraphsOf = (layer: ShapeLayer) => {
    const override = layer.shapeIndex !== undefined ? shapeTextOverrides?.[layer.shapeIndex] : undefined;
    return override !== undefined ? overrideParagraphs(layer, override) : layer.paragraphs;
  };

  const openEdit = (layer: ShapeLayer, caret?: { x: number; y: number }) => {
    if (!canType(layer) || layer.shapeIndex === undefined) return;
    const override = shapeTextOverrides?.[layer.shapeIndex];
    const current = override !== undefined ? normaliseOverride(override) : overrideFromParagraphs(layer.paragraphs);
    setEdit({ shapeIndex: layer.shapeIndex, elementId: layer.elementId, startText: current.text, caret });
    props.onSelectShape?.(layer.shapeIndex, current);
    props.onSelectElement?.(layer.elementId);
    props.onTextSelectionChange?.({ elementId: layer.elementId, start: 0, end: 0 });
  };

  const pressElement = (layer: Positioned, event: ReactPointerEvent) => {
    // Drawings of the layout and master (negative ids) belong to no slide element.
    if (!canArrange || layer.elementId < 0) return;
    if (edit && edit.elementId !== layer.elementId) window.dispatchEvent(new Event(FLUSH_TEXT_EVENT));
    props.onSelectElement?.(layer.elementId);
    // A box that takes typing moves only by its frame.
    if (layer.kind !== 'shape' || !canType(layer)) startDrag(layer, 'move', event, canArrange);
  };

  const pressFrame = (event: ReactPointerEvent) => {
    if (event.target !== event.currentTarget && !(event.target as Element).classList.contains('slide-background'))
      return;
    if (edit) window.dispatchEvent(new Event(FLUSH_TEXT_EVENT));
    if (!editable) return;
    props.onSelectShape?.(undefined);
    props.onSelectElement?.(undefined);
    props.onTextSelectionChange?.(undefined);
  };

  const background = model.layers.find((l): l is BackgroundLayer => l.kind === 'background');
  const positioned = model.layers.filter((l): l is Positioned => l.kind !== 'background');
  const selected = !edit && canArrange ? positioned.find((l) => l.elementId === props.selectedElementId) : undefined;
  const boxOf = (layer: Positioned) => (drag?.elementId === layer.elementId ? drag.box : percentBox(layer));

  const drawLayer = (layer: Layer, index: number) => {
    if (layer.kind === 'background') return null;
    const z = index + 1;
    if (layer.kind === 'standIn') {
      const label = t(
        layer.what === 'chart'
          ? 'slides.frameChart'
          : layer.what === 'diagram'
            ? 'slides.frameDiagram'
            : 'slides.frameObject',
      );
      return (
        <div
          key={index}
          className="slide-layer slide-stand-in"
          style={boxStyle(boxOf(layer), offset, z)}
          onPointerDown={(event) => pressElement(layer, event)}
        >
          <span>{layer.title ?? label}</span>
          {layer.title && <span className="slide-stand-in-kind">{label}</span>}
        </div>
      );
    }
    if (layer.kind === 'image' || layer.kind === 'table') {
      return (
        <div
          key={index}
          className={`slide-layer slide-${layer.kind}`}
          style={{ ...boxStyle(boxOf(layer), offset, z), opacity: layer.kind === 'image' ? layer.opacity : undefined }}
          onPointerDown={(event) => pressElement(layer, event)}
        >
          {layer.kind === 'image' ? <Picture layer={layer} /> : <Table layer={layer} widthPt={widthPt} />}
        </div>
      );
    }
    const role = shapeRole(layer);
    const isEdited = edit?.shapeIndex === layer.shapeIndex && layer.shapeIndex !== undefined;
    const raised = isEdited || (layer.shapeIndex !== undefined && layer.shapeIndex === props.selectedShapeIndex);
    const paragraphs = paragraphsOf(layer);
    const scale = {
      factor: autoFitFactor({ ...layer, paragraphs }, size),
      widthPt,
      wrapNone: layer.wrapNone,
    };
    const typeable = canType(layer);
    const drawn = !!layer.outline;
    const style: CSSProperties = {
      ...boxStyle(boxOf(layer), offset, raised ? 4000 : z),
      backgroundColor: drawn ? undefined : layer.fill,
      backgroundImage: drawn ? undefined : layer.gradient,
      border: !drawn && layer.line ? `${lineWidth(layer, widthPt)} solid ${layer.line}` : undefined,
      transform: layer.rotation ? `rotate(${layer.rotation}deg)` : undefined,
      padding: `${layer.paddingPct.top}% ${layer.paddingPct.right}% ${layer.paddingPct.bottom}% ${layer.paddingPct.left}%`,
      justifyContent: layer.valign === 'middle' ? 'center' : layer.valign === 'bottom' ? 'flex-end' : 'flex-start',
      overflow: layer.clipOverflow ? 'hidden' : undefined,
    };
    return (
      <div
        key={index}
        className={`slide-layer slide-shape slide-role-${role}${typeable ? ' slide-shape-typeable' : ''}`}
        style={style}
        data-shape-index={layer.shapeIndex}
        tabIndex={typeable && !isEdited ? 0 : undefined}
        aria-label={typeable ? t('slides.editText') : undefined}
        onPointerDown={(event) => pressElement(layer, event)}
        onClick={(event) => {
          if (!isEdited) openEdit(layer, { x: event.clientX, y: event.clientY });
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !isEdited && event.target === event.currentTarget) {
            event.preventDefault();
            openEdit(layer);
          }
        }}
      >
        <ShapeOutline layer={layer} widthPt={widthPt} />
        {layer.outline?.line && <div className="slide-line-hit" />}
        {isEdited && edit ? (
          <TextEditor
            paragraphs={paragraphs}
            role={role}
            scale={scale}
            startText={edit.startText}
            caret={edit.caret}
            label={t('slides.textBox')}
            onClose={(text) => closeEdit(text, edit)}
            onSelection={(range: TextRange) =>
              latest.current.onTextSelectionChange?.({ elementId: edit.elementId, ...range })
            }
          />
        ) : (
          <SlideParagraphs paragraphs={paragraphs} role={role} scale={scale} />
        )}
      </div>
    );
  };

  return (
    <figure className={frameClass}>
      {caption}
      <div
        ref={frameRef}
        className={`slide-frame${drag ? ' slide-frame-dragging' : ''}`}
        style={{ aspectRatio: ratio }}
        onPointerDown={pressFrame}
        data-slide-path={slide.slidePath}
      >
        <Background layer={background} entry={slide} />
        {model.layers.map(drawLayer)}
        {selected && (
          <ElementFrame
            box={boxOf(selected)}
            offsetPct={offset}
            onStart={(mode, event) => startDrag(selected, mode, event, canArrange)}
            moveLabel={t('slides.move')}
            handleLabel={(handle) => t('slides.resize', { handle })}
          />
        )}
        {props.showGrid && <div className="slide-grid" aria-hidden="true" />}
        {props.showGuides && <div className="slide-guides" aria-hidden="true" />}
      </div>
    </figure>
  );
}
