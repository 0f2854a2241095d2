export { WorkspaceScreen } from './WorkspaceScreen';
export { WorkspaceController, type WorkspaceDeps } from './controller';
export type { WorkspaceState } from './state';
export { refreshRotation } from './sharedStores';
