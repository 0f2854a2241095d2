// @vitest-environment happy-dom
import { act, render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { describe, expect, it } from 'vitest';
import { firstScreenKey, lazyScreen } from './lazyScreen';
import { resolveLocation, type Route } from './route';

const at = (address: string): Route => {
  const url = new URL(address, 'http://localhost');
  return resolveLocation(url, true).route;
};

describe('the screen a window opens with', () => {
  it.each([
    ['/', false, 'auth'],
    ['/', true, 'bulletin'],
    ['/#/login', true, 'bulletin'],
    ['/#/admin', true, 'admin'],
    ['/#/settings', false, 'auth'],
    ['/forgot-password', true, 'auth'],
    ['/reset-password?token=t', true, 'auth'],
    ['/invite/verse?token=t', false, 'verse-invite'],
    ['/invite/bulletin-section?token=t', true, 'bulletin-section-invite'],
    ['/#/worship-songs?invite=t', false, 'worship-songs'],
    ['/#/bulletin/slideshow/projector?session=s', true, 'slideshow-projector'],
  ])('%s with a stored session %s: %s', (address, stored, key) => {
    expect(firstScreenKey(at(address), stored)).toBe(key);
  });
});

describe('a lazily loaded screen', () => {
  const screenOf = (text: string) => lazyScreen(() => Promise.resolve({ default: () => <p>{text}</p> }));
  const drawn = (Screen: ReturnType<typeof screenOf>) =>
    render(
      <Suspense fallback={<p>Loading</p>}>
        <Screen />
      </Suspense>,
    );

  it('draws at once when its code was fetched ahead, without a loading pass', async () => {
    const Screen = screenOf('Sign in');
    await Screen.preload();
    drawn(Screen);
    expect(screen.getByText('Sign in')).toBeTruthy();
    expect(screen.queryByText('Loading')).toBeNull();
  });

  it('shows the fallback until code not fetched ahead arrives', async () => {
    const Screen = screenOf('Workspace');
    drawn(Screen);
    expect(screen.getByText('Loading')).toBeTruthy();
    await act(() => Screen.preload());
    expect(await screen.findByText('Workspace')).toBeTruthy();
  });
});
