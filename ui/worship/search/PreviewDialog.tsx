// Listening to a found video before adding it: the video service's own embed page.
import { useTranslate } from '../../i18n';
import { Modal } from '../Modal';

export function PreviewDialog(props: { readonly videoId: string; readonly title: string; onClose(): void }) {
  const t = useTranslate();
  const query = 'autoplay=1&rel=0&modestbranding=1&playsinline=1';
  return (
    <Modal label={t('playlists.previewListening')} onClose={props.onClose} className="preview-dialog">
      <div className="worship-modal__head">
        <div>
          <small className="muted">{t('playlists.previewListening')}</small>
          <h2>{props.title}</h2>
        </div>
        <button type="button" className="button" onClick={props.onClose}>
          {t('common.close')}
        </button>
      </div>
      <iframe
        src={`https://www.youtube.com/embed/${encodeURIComponent(props.videoId)}?${query}`}
        title={props.title}
        allow="accelerometer; autoplay; clipboard-write; encrypted-media; gyroscope; picture-in-picture; web-share"
        allowFullScreen
        referrerPolicy="strict-origin-when-cross-origin"
      />
    </Modal>
  );
}
