// A shape's drawn outline when it is not a plain box: its geometry as an SVG path in the
// shape's own points, or a straight line with its ends, and a wider invisible band around a
// line so that it can be clicked.
import { useId, type CSSProperties } from 'react';
import type { LineEnd, ShapeLayer } from './model';

function Marker({ id, end, color }: { id: string; end: LineEnd; color: string }) {
  const shape =
    end === 'oval' ? (
      <circle cx="5" cy="5" r="4" fill={color} />
    ) : end === 'diamond' ? (
      <path d="M0 5 L5 0 L10 5 L5 10 Z" fill={color} />
    ) : end === 'arrow' ? (
      <path d="M0 0 L10 5 L0 10" fill="none" stroke={color} strokeWidth="1.5" />
    ) : (
      <path d={end === 'stealth' ? 'M0 0 L10 5 L0 10 L3 5 Z' : 'M0 0 L10 5 L0 10 Z'} fill={color} />
    );
  return (
    <marker id={id} viewBox="0 0 10 10" refX="5" refY="5" markerWidth="3" markerHeight="3" orient="auto-start-reverse">
      {shape}
    </marker>
  );
}

/** Stroke width in points within a view that scales with the slide (`cqw` of a `widthPt` slide). */
function strokeCqw(points: number, widthPt: number): string {
  return `${((points * 100) / widthPt).toFixed(4)}cqw`;
}

export function ShapeOutline({ layer, widthPt }: { layer: ShapeLayer; widthPt: number }) {
  const id = useId();
  const outline = layer.outline;
  if (!outline) return null;
  const stroke = layer.line ?? 'none';
  const width = layer.lineWidthPt ?? 0.75;
  const strokeStyle: CSSProperties = {
    strokeWidth: strokeCqw(width, widthPt),
    strokeDasharray: layer.dash?.map((d) => strokeCqw(d * width, widthPt)).join(' '),
  };
  const head = layer.headEnd && layer.line ? `${id}-head` : undefined;
  const tail = layer.tailEnd && layer.line ? `${id}-tail` : undefined;
  const markers = (
    <defs>
      {head && <Marker id={head} end={layer.headEnd!} color={layer.line!} />}
      {tail && <Marker id={tail} end={layer.tailEnd!} color={layer.line!} />}
    </defs>
  );
  if (outline.line) {
    const { x1, y1, x2, y2 } = outline.line;
    return (
      <svg className="slide-outline slide-outline-line" aria-hidden="true">
        {markers}
        <line
          x1={`${x1}%`}
          y1={`${y1}%`}
          x2={`${x2}%`}
          y2={`${y2}%`}
          stroke={stroke}
          style={strokeStyle}
          markerStart={head ? `url(#${head})` : undefined}
          markerEnd={tail ? `url(#${tail})` : undefined}
        />
      </svg>
    );
  }
  const { w, h } = outline.size;
  const flip = `scale(${layer.flipH ? -1 : 1} ${layer.flipV ? -1 : 1})`;
  return (
    <svg
      className="slide-outline"
      viewBox={`0 0 ${Math.max(w, 0.01)} ${Math.max(h, 0.01)}`}
      preserveAspectRatio="none"
      aria-hidden="true"
      style={layer.flipH || layer.flipV ? { transform: flip } : undefined}
    >
      {markers}
      <path
        d={outline.path}
        // A gradient inside geometry draws in its first colour.
        fill={layer.fill ?? /#[0-9A-Fa-f]{6}/.exec(layer.gradient ?? '')?.[0] ?? 'none'}
        fillRule="evenodd"
        stroke={stroke}
        strokeWidth={width}
        strokeDasharray={layer.dash?.map((d) => d * width).join(' ')}
        markerStart={head ? `url(#${head})` : undefined}
        markerEnd={tail ? `url(#${tail})` : undefined}
      />
    </svg>
  );
}
