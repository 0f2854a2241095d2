// @vitest-environment happy-dom
import { render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setTransport } from '../api';
import { installFakeService, jsonAnswer } from '../api/testing';
import { useSession, type Session } from '../frame';
import { AccountSessionProvider } from './SessionProvider';
import { saveSession } from './sessionStore';

const user = { id: 'u1', email: 'ann@example.org', firstName: 'Ann', lastName: 'Lee', role: 'creator' };

function mount(): { current: () => Session } {
  let seen: Session | null = null;
  function Probe() {
    seen = useSession();
    return null;
  }
  render(
    <AccountSessionProvider>
      <Probe />
    </AccountSessionProvider>,
  );
  return { current: () => seen! };
}

afterEach(() => {
  setTransport(null);
  localStorage.clear();
  for (const name of document.cookie
    .split(';')
    .map((c) => c.split('=')[0].trim())
    .filter(Boolean)) {
    document.cookie = `${name}=; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Path=/`;
  }
  window.location.hash = '';
});

describe('start-up', () => {
  it('takes the checked user and leaves the sign-in address for the workspace', async () => {
    saveSession({ token: 't', expiresAt: new Date(Date.now() + 3_600_000).toISOString(), user, refreshToken: 'r' });
    window.location.hash = '#/login';
    installFakeService(() =>
      jsonAnswer(200, { expiresAt: new Date(Date.now() + 3_600_000).toISOString(), user: { ...user, role: 'admin' } }),
    );
    const session = mount();
    expect(session.current()).toMatchObject({ loading: false, role: 'creator' }); // stored user at once
    await vi.waitFor(() => expect(session.current().isAdmin).toBe(true));
    expect(window.location.hash).toBe('#/bulletin');
  });

  it('signs out when a renewal is refused elsewhere', async () => {
    saveSession({ token: 't', expiresAt: new Date(Date.now() + 3_600_000).toISOString(), user, refreshToken: 'r' });
    installFakeService((call) =>
      call.path === '/v1/auth/refresh' ? jsonAnswer(401, { error: 'invalid_refresh_token' }) : jsonAnswer(401, {}),
    );
    const session = mount();
    await vi.waitFor(() => expect(session.current().user).toBeNull());
    expect(session.current().permissions.canViewBulletin).toBe(false);
  });
});
