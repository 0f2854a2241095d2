// The drawn forms of the background, picture and table layers.
import type { CSSProperties } from 'react';
import type { BackgroundLayer, ImageLayer, SlideViewEntry, TableLayer } from './model';
import { SlideParagraphs } from './SlideText';

export function Background({ layer, entry }: { layer?: BackgroundLayer; entry?: SlideViewEntry | null }) {
  const style: CSSProperties = { opacity: layer?.opacity };
  if (entry?.backgroundReplacement && entry.backgroundPreviewUrl) {
    style.backgroundImage = `url("${entry.backgroundPreviewUrl}")`;
  } else if (entry?.backgroundKind === 'solid' && entry.backgroundColor) {
    style.backgroundColor = `#${entry.backgroundColor.replace(/^#/, '')}`;
  } else if (layer?.color || layer?.css) {
    style.backgroundColor = layer.color;
    style.backgroundImage = layer.css;
  } else if (layer?.url) style.backgroundImage = `url("${layer.url}")`;
  else return null;
  return <div className="slide-background" style={style} />;
}

export function Picture({ layer }: { layer: ImageLayer }) {
  const crop = layer.crop;
  if (!crop)
    return <img className={`slide-picture slide-picture-${layer.fit}`} src={layer.url} alt="" draggable={false} />;
  // Only the kept part of a cropped picture fills the box.
  const keptW = Math.max(1, 100 - crop.l - crop.r);
  const keptH = Math.max(1, 100 - crop.t - crop.b);
  const style: CSSProperties = {
    left: `${(-crop.l / keptW) * 100}%`,
    top: `${(-crop.t / keptH) * 100}%`,
    width: `${(100 / keptW) * 100}%`,
    height: `${(100 / keptH) * 100}%`,
  };
  return <img className="slide-picture slide-picture-cropped" style={style} src={layer.url} alt="" draggable={false} />;
}

export function Table({ layer, widthPt }: { layer: TableLayer; widthPt: number }) {
  const scale = { factor: 1, widthPt };
  return (
    <table className="slide-table">
      {layer.columns && (
        <colgroup>
          {layer.columns.map((w, i) => (
            <col key={i} style={{ width: `${w}%` }} />
          ))}
        </colgroup>
      )}
      <tbody>
        {layer.rows.map((row, r) => (
          <tr key={r} style={layer.rowHeights ? { height: `${layer.rowHeights[r]}%` } : undefined}>
            {row.cells.map((cell, c) =>
              cell.merged ? null : (
                <td
                  key={c}
                  colSpan={cell.span}
                  rowSpan={cell.rowSpan}
                  style={{
                    fontWeight: cell.bold && !cell.paragraphs ? 800 : undefined,
                    backgroundColor: cell.fill,
                    borderColor: cell.border,
                    verticalAlign: cell.valign ?? (cell.paragraphs ? 'top' : undefined),
                  }}
                >
                  {cell.paragraphs ? (
                    <SlideParagraphs paragraphs={cell.paragraphs} role="default" scale={scale} />
                  ) : (
                    cell.text
                  )}
                </td>
              ),
            )}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
