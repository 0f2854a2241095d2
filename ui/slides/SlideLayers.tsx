// The drawn forms of the background, picture and table layers.
import type { CSSProperties } from 'react';
import type { BackgroundLayer, ImageLayer, SlideViewEntry, TableLayer } from './model';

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

export function Table({ layer }: { layer: TableLayer }) {
  return (
    <table className="slide-table">
      <tbody>
        {layer.rows.map((row, r) => (
          <tr key={r}>
            {row.cells.map((cell, c) => (
              <td key={c} style={{ fontWeight: cell.bold ? 800 : undefined }}>
                {cell.text}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
