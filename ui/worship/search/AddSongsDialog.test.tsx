// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { ApiError } from '../../api';
import { translate } from '../../i18n';
import type { BulletinPlaylist } from '../api';
import { additionNotice } from '../step/usePlaylist';
import { AddSongsDialog } from './AddSongsDialog';

afterEach(cleanup);

function dialog(target: Partial<BulletinPlaylist>, error: string | null = null) {
  render(
    <AddSongsDialog
      target={{ kind: 'invite', ...target } as BulletinPlaylist}
      known={new Set()}
      initialTab="search"
      signInError={null}
      error={error}
      add={vi.fn()}
      importPlaylist={vi.fn()}
      onClose={vi.fn()}
    />,
  );
  return screen.getByRole('dialog');
}

describe('add songs dialog', () => {
  it('shows a failed addition inside the dialog, above its backdrop', () => {
    const box = dialog({}, 'Failed to add tracks');
    expect(within(box).getByRole('alert').textContent).toBe('Failed to add tracks');
  });

  it('says that searching needs a key when the service has none', async () => {
    const box = dialog({ search: () => Promise.reject(new ApiError('youtube_not_configured', 503)) });
    fireEvent.change(within(box).getByRole('searchbox'), { target: { value: 'grace' } });
    fireEvent.submit(within(box).getByRole('searchbox').closest('form')!);
    await vi.waitFor(() =>
      expect(within(box).getByRole('alert').textContent).toBe(translate('worshipSongs.searchNeedsKey')),
    );
  });
});

describe('what an addition says', () => {
  it.each([
    [
      { addedCount: 2, skippedCount: 1 },
      { key: 'bulletin.worshipImportedCount', values: { count: 2 } },
    ],
    [{ addedCount: 0, skippedCount: 3 }, { key: 'worshipSongs.duplicateSkipped' }],
    [{ addedCount: 0, skippedCount: 0 }, null],
  ])('%j', (counts, notice) => {
    const answer = { playlist: null, items: [], ...counts };
    expect(additionNotice(answer, 'bulletin.worshipImportedCount')).toEqual(notice);
  });
});
