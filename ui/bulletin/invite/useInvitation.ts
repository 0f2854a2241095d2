// Reading an invitation for an invitee screen: loading, the error text, or the view; read again
// after every change the invitee makes.
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError, messageForFailure } from '../../api';
import { useTranslate, type MessageKey } from '../../i18n';
import { readInvitation, type InvitationView } from '../editors';

export type InvitationState =
  { kind: 'loading' } | { kind: 'error'; message: string } | { kind: 'ready'; view: InvitationView };

/** The text of a failed action, with the action's own default code. */
export function useFailureText() {
  const t = useTranslate();
  return useCallback(
    (error: unknown, fallbackCode: string) => messageForFailure(error, fallbackCode, (key) => t(key as MessageKey)),
    [t],
  );
}

/** `accepts`: whether the screen serves the invitation's section; any other is an error. */
export function useInvitation(token: string, accepts: (sectionId: string) => boolean) {
  const failure = useFailureText();
  const [state, setState] = useState<InvitationState>({ kind: 'loading' });
  const acceptsRef = useRef(accepts);
  const load = useCallback(async () => {
    try {
      const view = await readInvitation(token);
      if (!acceptsRef.current(view.sectionId)) throw new ApiError('section_invite_not_supported');
      setState({ kind: 'ready', view });
    } catch (error) {
      setState({ kind: 'error', message: failure(error, 'invalid_invite_token') });
    }
  }, [token, failure]);
  useEffect(() => {
    void load();
  }, [load]);
  return { state, reload: load };
}
