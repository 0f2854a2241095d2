// Keeps the open record in step with the window's theme store and rotation: both are loaded
// when the workspace appears, a changed template map sets the record's derived blob ids in
// memory (no request), and fresh rotation data re-normalises the record. Answers a number
// that grows whenever either changes, so the editors see the new options and status.
import { useEffect, useState } from 'react';
import { withThemeBlobs } from '../record';
import type { WorkspaceController } from './controller';
import { DRIVE_REFRESHED_EVENT } from './rotation';
import { rotationState, themeStore } from './sharedStores';

export function useSharedStores(controller: WorkspaceController, canManage: boolean): number {
  const [version, setVersion] = useState(0);
  useEffect(() => {
    rotationState.setManager(canManage);
    const bump = () => setVersion((v) => v + 1);
    const stopThemes = themeStore.subscribe(() => {
      bump();
      const map = themeStore.templates();
      const record = controller.getState().record;
      if (!record || !map) return;
      const next = withThemeBlobs(record, map);
      if (next !== record) controller.updateRecord(next);
    });
    const stopRotation = rotationState.subscribe(bump);
    const refreshed = () => {
      controller.renormalise();
      void rotationState.refreshStatus();
    };
    window.addEventListener(DRIVE_REFRESHED_EVENT, refreshed);
    void themeStore.load();
    void rotationState.load().then(() => controller.renormalise());
    return () => {
      stopThemes();
      stopRotation();
      window.removeEventListener(DRIVE_REFRESHED_EVENT, refreshed);
    };
  }, [controller, canManage]);
  return version;
}
