// The render model: a slide as positioned layers, bottom first. Positions and sizes are percent
// of the slide size, font sizes points, colours `#RRGGBB`.
import { DEFAULT_SLIDE_SIZE } from '../presentation';

export interface SlideSize {
  readonly cx: number;
  readonly cy: number;
}

export const DEFAULT_SIZE: SlideSize = DEFAULT_SLIDE_SIZE;

export interface Box {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export interface BackgroundLayer {
  readonly kind: 'background';
  readonly url?: string;
  readonly color?: string;
  /** A CSS gradient. */
  readonly css?: string;
  readonly opacity?: number;
}

/** Cropped share of each side of a picture, percent of the picture. */
export interface Crop {
  readonly l: number;
  readonly t: number;
  readonly r: number;
  readonly b: number;
}

export interface ImageLayer extends Box {
  readonly kind: 'image';
  readonly url: string;
  readonly elementId: number;
  readonly fit: 'fill' | 'contain';
  readonly crop?: Crop;
  /** Below 1: the picture is drawn see-through. */
  readonly opacity?: number;
}

export interface TableCell {
  readonly text: string;
  readonly bold: boolean;
  /** The cell's text with its formatting. */
  readonly paragraphs?: readonly Paragraph[];
  readonly fill?: string;
  readonly border?: string;
  /** Columns and rows the cell spans. */
  readonly span?: number;
  readonly rowSpan?: number;
  /** Covered by a merged neighbour: not drawn. */
  readonly merged?: boolean;
  readonly valign?: 'middle' | 'bottom';
}

export interface TableLayer extends Box {
  readonly kind: 'table';
  readonly elementId: number;
  readonly rows: readonly { readonly cells: readonly TableCell[] }[];
  /** Column widths and row heights, percent of the table. */
  readonly columns?: readonly number[];
  readonly rowHeights?: readonly number[];
}

export interface Run {
  readonly text: string;
  readonly color: string;
  readonly backgroundColor?: string;
  readonly bold: boolean;
  readonly italic: boolean;
  readonly fontSizePt?: number;
  readonly fontFamily?: string;
  readonly underline?: boolean;
  readonly strike?: boolean;
  /** Superscript (positive) or subscript (negative), percent of the font size. */
  readonly baseline?: number;
  readonly caps?: 'all' | 'small';
  /** Extra space between characters, points. */
  readonly spacingPt?: number;
}

/** A bullet or automatic number before a paragraph. */
export interface Bullet {
  readonly text: string;
  readonly color: string;
  readonly sizePt: number;
  readonly fontFamily?: string;
}

export type Align = 'left' | 'center' | 'right';

export interface Paragraph {
  readonly runs: readonly Run[];
  readonly align: Align;
  readonly lineSpacing: number;
  readonly spaceBeforePt: number;
  readonly spaceAfterPt: number;
  readonly spacer?: boolean;
  readonly spacerHeightPt?: number;
  readonly bullet?: Bullet;
  /** Left margin of the paragraph's lines, points. */
  readonly marginLeftPt?: number;
  /** First line relative to the margin, points; negative hangs the bullet. */
  readonly indentPt?: number;
}

export interface Padding {
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
  readonly left: number;
}

/** The end of a line: none, or the head drawn there. */
export type LineEnd = 'triangle' | 'arrow' | 'stealth' | 'oval' | 'diamond';

/** How a shape's outline and fill are drawn when it is not a plain box. */
export interface Outline {
  /** SVG path in the shape's own points (`width` × `height` of `size`), or a straight line corner to corner. */
  readonly path?: string;
  readonly line?: { readonly x1: number; readonly y1: number; readonly x2: number; readonly y2: number };
  /** The shape's size in points. */
  readonly size: { readonly w: number; readonly h: number };
}

export interface ShapeLayer extends Box {
  readonly kind: 'shape';
  /** Text shapes only: the text-shape index that overrides are keyed by. */
  readonly shapeIndex?: number;
  readonly elementId: number;
  readonly fill?: string;
  /** A CSS gradient filling the shape. */
  readonly gradient?: string;
  readonly line?: string;
  readonly lineWidthPt?: number;
  /** SVG dash pattern in multiples of the line width. */
  readonly dash?: readonly number[];
  readonly headEnd?: LineEnd;
  readonly tailEnd?: LineEnd;
  readonly outline?: Outline;
  /** Clockwise degrees. */
  readonly rotation?: number;
  readonly flipH?: boolean;
  readonly flipV?: boolean;
  readonly paragraphs: readonly Paragraph[];
  readonly valign: 'top' | 'middle' | 'bottom';
  readonly autoFit: boolean;
  readonly wrapNone: boolean;
  /** Percent of the slide width. */
  readonly paddingPct: Padding;
  readonly clipOverflow: boolean;
}

/** What the slide holds but cannot draw itself (a chart without a picture, an embedded object): a quiet labelled box. */
export interface StandInLayer extends Box {
  readonly kind: 'standIn';
  readonly elementId: number;
  readonly what: 'chart' | 'diagram' | 'object';
  /** The title the file gives it, if any. */
  readonly title?: string;
}

export type Layer = BackgroundLayer | ImageLayer | TableLayer | ShapeLayer | StandInLayer;

export interface RenderModel {
  readonly layers: readonly Layer[];
  readonly slideSize: SlideSize;
}

export const EMPTY_MODEL: RenderModel = { layers: [], slideSize: DEFAULT_SIZE };

/** What the view needs of a slide entry. */
export interface SlideViewEntry {
  readonly slidePath: string;
  readonly backgroundReplacement?: Blob;
  readonly backgroundPreviewUrl?: string;
  readonly backgroundKind?: 'none' | 'solid' | 'image';
  readonly backgroundColor?: string;
}
