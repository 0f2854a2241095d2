// The worship step inside the workspace: the record's worship fields and the writes handed to
// the worship media's own screen.
import { useMemo } from 'react';
import { useSession } from '../../frame';
import { WorshipStep, type WorshipFields, type WorshipStepHost } from '../../worship';
import type { BulletinEditing } from './context';

export function WorshipEditor({ editing }: { readonly editing: BulletinEditing }) {
  const { permissions } = useSession();
  const { record } = editing;
  const host = useMemo<WorshipStepHost>(
    () => ({
      bulletin: {
        id: record.id,
        serviceDate: record.serviceDate,
        servicePlaylistId: record.servicePlaylistId ?? '',
        mode: record.worshipPresentationMode,
        lyricsBlobId: record.worshipLyricsPptxBlobId,
      },
      canManage: editing.canManage,
      canEdit: editing.canManage || permissions.canEditBulletinWorshipSongs,
      playlistRefresh: editing.playlistRefresh ?? 0,
      signInReturn: editing.worshipSignInReturn ?? null,
      setLocal: (fields: WorshipFields) => editing.updateRecord({ ...editing.record, ...fields }),
      patch: async (fields: WorshipFields) => {
        const next = editing.acceptRecord(await editing.patch(fields));
        return {
          worshipPresentationMode: next.worshipPresentationMode,
          worshipLyricsPptxBlobId: next.worshipLyricsPptxBlobId,
        };
      },
      playlistChanged: () => editing.playlistChanged?.(),
      lyricsChanged: () => editing.refreshPreview(),
    }),
    [editing, record, permissions.canEditBulletinWorshipSongs],
  );
  return <WorshipStep host={host} />;
}
