// The frame around the selected element: four edges that move it and eight handles that
// resize it. Pointer movement is turned into percent of the slide frame.
import type { PointerEvent as ReactPointerEvent } from 'react';
import { HANDLES, type Handle, type PercentBox } from './drag';

export type DragMode = 'move' | Handle;

interface Props {
  readonly box: PercentBox;
  readonly offsetPct: number;
  readonly onStart: (mode: DragMode, event: ReactPointerEvent) => void;
  readonly moveLabel: string;
  readonly handleLabel: (handle: Handle) => string;
}

export function ElementFrame({ box, offsetPct, onStart, moveLabel, handleLabel }: Props) {
  const style = {
    left: `${box.leftPct}%`,
    top: `${box.topPct + offsetPct}%`,
    width: `${box.widthPct}%`,
    height: `${box.heightPct}%`,
  };
  return (
    <div className="slide-element-frame" style={style} data-element-frame="">
      {(['top', 'right', 'bottom', 'left'] as const).map((edge) => (
        <div
          key={edge}
          className={`slide-frame-edge slide-frame-edge-${edge}`}
          aria-label={moveLabel}
          onPointerDown={(event) => onStart('move', event)}
        />
      ))}
      {HANDLES.map((handle) => (
        <div
          key={handle}
          className={`slide-frame-handle slide-frame-handle-${handle}`}
          data-handle={handle}
          aria-label={handleLabel(handle)}
          onPointerDown={(event) => onStart(handle, event)}
        />
      ))}
    </div>
  );
}
