// The workspace's address parameters inside the hash: `#/bulletin?id=…&mview=preview&editSlides=…`.
// Other parameters (e.g. those of the video-service sign-in return) are kept untouched.
export const WORKSPACE_HASH = '#/bulletin';

export interface WorkspaceAddress {
  id: string | null;
  previewView: boolean;
  editSlides: string | null;
  /** Back from the video service's sign-in that the worship step started: its outcome. */
  youtubeReturn: { outcome: string; reason: string | null } | null;
}

function queryOf(hash: string): URLSearchParams {
  const at = hash.indexOf('?');
  return new URLSearchParams(at >= 0 ? hash.slice(at + 1) : '');
}

export function readAddress(hash: string): WorkspaceAddress {
  const query = queryOf(hash);
  return {
    id: query.get('id')?.trim() || null,
    previewView: query.get('mview') === 'preview',
    editSlides: query.get('editSlides')?.trim() || null,
    youtubeReturn:
      query.has('youtube_oauth') && query.has('worship_youtube')
        ? { outcome: query.get('youtube_oauth') ?? '', reason: query.get('reason') }
        : null,
  };
}

/** The hash with some parameters set (a text) or removed (null). */
export function withParams(hash: string, changes: Record<string, string | null>): string {
  const query = queryOf(hash);
  for (const [name, value] of Object.entries(changes)) {
    if (value === null) query.delete(name);
    else query.set(name, value);
  }
  const text = query.toString();
  return text ? `${WORKSPACE_HASH}?${text}` : WORKSPACE_HASH;
}
