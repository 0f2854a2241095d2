// The numbered list of track cards; with two or more songs and editing on, rows are dragged
// into a new order (presses on the cards' own controls stay with them).
import { useRef } from 'react';
import type { PlaylistItem } from '../playlist';
import { useRowDrag } from '../useRowDrag';
import { TrackCard, type TrackActions } from './TrackCard';

export function TrackList(
  props: {
    readonly items: readonly PlaylistItem[];
    readonly editable: boolean;
    onMove(from: number, to: number): void;
  } & TrackActions,
) {
  const list = useRef<HTMLOListElement>(null);
  const draggable = props.editable && props.items.length >= 2;
  const rowsOf = () => Array.from(list.current?.children ?? []).filter((e) => e.tagName === 'LI') as HTMLElement[];
  const { handlers, rowStyle, gapLine } = useRowDrag(rowsOf, props.onMove, {
    enabled: draggable,
    ignoreControls: true,
  });
  const gap = gapLine();
  return (
    <ol className={`track-list${draggable ? ' track-list--draggable' : ''}`} ref={list} data-testid="track-list">
      {props.items.map((item, index) => (
        <li key={item.id} className="track-list__row" style={rowStyle(index)} {...(draggable ? handlers(index) : {})}>
          <TrackCard
            item={item}
            editable={props.editable}
            onRemove={props.onRemove}
            onEditClips={props.onEditClips}
            onRemoveClip={props.onRemoveClip}
          />
        </li>
      ))}
      {gap !== null && <div className="track-list__gap" style={{ top: gap }} aria-hidden="true" />}
    </ol>
  );
}
