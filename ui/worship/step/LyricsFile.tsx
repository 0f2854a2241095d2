// The lyrics slides of the worship section: upload, replace or remove the presentation file.
import { useRef, useState } from 'react';
import { messageForFailure, uploadFile } from '../../api';
import { useTranslate } from '../../i18n';
import type { StepLines, WorshipStepHost } from './types';

const ACCEPT = [
  '.pptx',
  '.ppt',
  'application/vnd.openxmlformats-officedocument.presentationml.presentation',
  'application/vnd.ms-powerpoint',
].join(',');

export const isLyricsFileName = (name: string): boolean => /\.(pptx|ppt)$/i.test(name);

export function LyricsFile({ host, lines }: { readonly host: WorshipStepHost; readonly lines: StepLines }) {
  const t = useTranslate();
  const chooser = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const { bulletin } = host;
  const has = !!bulletin.lyricsBlobId;

  const upload = async (file: File) => {
    if (!isLyricsFileName(file.name)) {
      lines.error(t('bulletin.worshipLyricsPptxInvalid'));
      return;
    }
    setBusy(true);
    lines.error(null);
    try {
      const title = `${bulletin.serviceDate} 敬拜歌词`;
      const stored = await uploadFile(file, {
        title,
        titleZhCn: title,
        notes: `bulletin:${bulletin.id}:worship-lyrics`,
      });
      const answer = await host.patch({ worshipLyricsPptxBlobId: stored.blobId });
      host.setLocal({ worshipLyricsPptxBlobId: answer.worshipLyricsPptxBlobId ?? stored.blobId });
      host.lyricsChanged();
      lines.success('bulletin.worshipLyricsPptxUploaded');
    } catch (cause) {
      lines.error(messageForFailure(cause, 'upload_failed', t));
    } finally {
      setBusy(false);
    }
  };

  const clear = async () => {
    setBusy(true);
    try {
      await host.patch({ worshipLyricsPptxBlobId: null });
      host.setLocal({ worshipLyricsPptxBlobId: null });
      host.lyricsChanged();
      lines.success('bulletin.worshipLyricsPptxCleared');
    } catch (cause) {
      lines.error(messageForFailure(cause, 'update_failed', t));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="worship-step__section">
      <h3>{t('bulletin.worshipLyricsPptxTitle')}</h3>
      {host.canManage && (
        <div className="worship-step__row">
          <input
            ref={chooser}
            type="file"
            hidden
            accept={ACCEPT}
            data-testid="lyrics-file"
            onChange={(event) => {
              const file = event.target.files?.[0];
              if (file) void upload(file).finally(() => chooser.current && (chooser.current.value = ''));
            }}
          />
          <button type="button" className="button" disabled={busy} onClick={() => chooser.current?.click()}>
            {busy
              ? t('bulletin.worshipLyricsPptxUploading')
              : has
                ? t('bulletin.worshipLyricsPptxReplace')
                : t('bulletin.worshipLyricsPptxUpload')}
          </button>
          {has && (
            <button type="button" className="button button--quiet" disabled={busy} onClick={() => void clear()}>
              {t('bulletin.worshipLyricsPptxClear')}
            </button>
          )}
        </div>
      )}
    </section>
  );
}
