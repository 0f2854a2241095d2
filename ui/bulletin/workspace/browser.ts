// The workspace's connections to the real page: local storage, the document's visibility,
// the service's event stream and the stored sign-in.
import { openEventStream } from '../../api';
import { renewSession, validAccessToken } from '../../account';
import { realClock } from './clock';
import type { WorkspaceDeps } from './controller';
import { browserStore } from './drafts';
import type { EventStream, Visibility } from './live';
import { httpBulletinService } from './service';
import { sharedRecordStores } from './sharedStores';

const documentVisibility: Visibility = {
  hidden: () => typeof document !== 'undefined' && document.visibilityState === 'hidden',
  onVisible(listener) {
    const onChange = () => {
      if (document.visibilityState === 'visible') listener();
    };
    document.addEventListener('visibilitychange', onChange);
    return () => document.removeEventListener('visibilitychange', onChange);
  },
};

async function accessToken(): Promise<string | null> {
  return validAccessToken() ?? (await renewSession().catch(() => null));
}

function openStream(bulletinId: string, token: string): EventStream {
  return openEventStream(`/v1/bulletins/${encodeURIComponent(bulletinId)}/events`, token) as unknown as EventStream;
}

export function browserWorkspaceDeps(canManage: () => boolean): WorkspaceDeps {
  return {
    service: httpBulletinService,
    clock: realClock,
    storage: browserStore,
    visibility: documentVisibility,
    canManage,
    accessToken,
    openStream,
    stores: sharedRecordStores,
  };
}
