// The workspace actions: in the header in the wide layout, in the navigation drawer in the
// compact one. The slideshow and the deck download join them with their own parts.
import { createPortal } from 'react-dom';
import { MOBILE_MENU_MOUNT_ID, useFrame } from '../../frame';
import { useTranslate } from '../../i18n';
import { DownloadMenu } from '../preview';
import type { WorkspaceController } from './controller';
import { SlideshowAction } from './SlideshowAction';
import type { WorkspaceState } from './state';

export function WorkspaceActions({
  controller,
  state,
  canManage,
}: {
  readonly controller: WorkspaceController;
  readonly state: WorkspaceState;
  readonly canManage: boolean;
}) {
  const t = useTranslate();
  const { compact, closeDrawer } = useFrame();
  const record = state.record;
  if (!record && !canManage) return null;

  const buttons = (
    <>
      {record && <SlideshowAction controller={controller} state={state} onAction={closeDrawer} />}
      {record && (
        <DownloadMenu
          record={record}
          onAction={closeDrawer}
          onStart={() => controller.showError(null)}
          onError={(text) => controller.downloadFailed(text)}
          onSuccess={(text, path) => controller.downloadSaved(text, path)}
        />
      )}
      {canManage && (
        <button
          type="button"
          className="button button--primary"
          disabled={state.saving}
          onClick={() => {
            closeDrawer();
            void controller.createNext();
          }}
        >
          {t('bulletin.create')}
        </button>
      )}
    </>
  );

  if (!compact) {
    return (
      <div className="workspace__actions cluster" role="group" aria-label={t('bulletin.title')}>
        {buttons}
      </div>
    );
  }
  const mount = document.getElementById(MOBILE_MENU_MOUNT_ID);
  if (!mount) return null;
  return createPortal(
    <section className="workspace__drawer-actions stack" aria-label={t('bulletin.mobileMenuTitle')}>
      <h3 className="drawer__heading">{t('bulletin.mobileMenuTitle')}</h3>
      {buttons}
    </section>,
    mount,
  );
}
