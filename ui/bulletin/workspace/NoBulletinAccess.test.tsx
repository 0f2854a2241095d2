// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { SessionContext, sessionFieldsFor, signedOutSession, type ScreenRegistry } from '../../frame';
import { FrameView, setWindowWidth, testUser } from '../../frame/testing';
import { setLanguage } from '../../i18n';
import { WorkspaceScreen } from './WorkspaceScreen';

afterEach(cleanup);

const stub = (name: string) => () => <p>{name}</p>;

describe('the workspace for an account that may not view bulletins', () => {
  it('says what the role allows and whom to ask, and leads to the settings', async () => {
    setWindowWidth(1280);
    setLanguage('en');
    window.location.hash = '#/bulletin';
    const screens = {
      bulletin: WorkspaceScreen,
      admin: stub('admin'),
      settings: stub('settings'),
    } as unknown as ScreenRegistry;
    render(
      <SessionContext.Provider value={{ ...signedOutSession, ...sessionFieldsFor(testUser('member')) }}>
        <FrameView screens={screens} />
      </SessionContext.Provider>,
    );
    const box = await screen.findByTestId('bulletin-no-access');
    expect(box.textContent).toContain('Your account’s role is “Member”');
    expect(box.textContent).toContain('“Worship team” or “Bulletin editor”');
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getAllByRole('button', { name: 'Settings' }).at(-1)!);
    expect(await screen.findByText('settings')).toBeTruthy();
  });
});
