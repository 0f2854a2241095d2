// What the frame hands each kind of screen. Screens inside the navigation frame take no
// props: they read the route and the frame operations through useFrame().
import type { AuthMode } from './access';

export interface AuthScreenProps {
  mode: AuthMode;
  resetToken?: string;
}

export interface InviteScreenProps {
  token: string;
}

export interface WorshipSongsScreenProps {
  inviteToken?: string;
  bulletinId?: string;
}

export interface SlideshowScreenProps {
  sessionId: string;
}
