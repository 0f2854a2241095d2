export { WorkspaceScreen } from './WorkspaceScreen';
export { WorkspaceController, type WorkspaceState, type WorkspaceDeps } from './controller';
