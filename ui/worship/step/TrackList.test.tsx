// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/react';
import type { PlaylistItem } from '../playlist';
import { TrackList } from './TrackList';

afterEach(cleanup);

const song = (id: string): PlaylistItem => ({
  id,
  youtubeVideoId: `${id}xxxxxxxxxx`.slice(0, 11),
  title: `Song ${id}`,
  playClips: null,
  playStartSec: null,
  playEndSec: null,
});

function list() {
  const onMove = vi.fn();
  const view = render(
    <TrackList
      items={['a', 'b', 'c'].map(song)}
      editable
      onMove={onMove}
      onRemove={vi.fn()}
      onEditClips={vi.fn()}
      onRemoveClip={vi.fn()}
    />,
  );
  // Rows 40 px apart, so the pointer's height picks the gap.
  view.container.querySelectorAll('li').forEach((row, i) => {
    row.getBoundingClientRect = () => ({ top: i * 40, height: 36 }) as DOMRect;
  });
  return { onMove, rows: view.container.querySelectorAll('li') };
}

function drag(from: Element, toY: number) {
  fireEvent.pointerDown(from, { button: 0, pointerId: 1, clientY: 10 });
  fireEvent.pointerMove(from, { pointerId: 1, clientY: toY });
  fireEvent.pointerUp(from, { pointerId: 1, clientY: toY });
}

describe('track list dragging', () => {
  // The header button fills the row, so a row needs a place to be grabbed that is not a control.
  it('moves the first song below the last when dragged by its number', () => {
    const { onMove, rows } = list();
    drag(rows[0].querySelector('.track-card__number')!, 200);
    expect(onMove).toHaveBeenCalledWith(0, 2);
  });

  it('leaves a press on the card’s header to the header', () => {
    const { onMove, rows } = list();
    drag(rows[0].querySelector('button')!, 200);
    expect(onMove).not.toHaveBeenCalled();
  });
});
