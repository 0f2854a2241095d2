// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderHook } from '@testing-library/react';
import { usePeriodicRefresh } from './rotation';

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the frame refresh cycle', () => {
  it('runs 2.5 s after the workspace appears, then every 30 minutes, never while hidden', () => {
    vi.useFakeTimers();
    const refresh = vi.fn();
    let visibility: DocumentVisibilityState = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    const { rerender, unmount } = renderHook(({ active }) => usePeriodicRefresh(active, refresh), {
      initialProps: { active: true },
    });
    vi.advanceTimersByTime(2_499);
    expect(refresh).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(refresh).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1_800_000);
    expect(refresh).toHaveBeenCalledTimes(2);
    visibility = 'hidden';
    vi.advanceTimersByTime(1_800_000);
    expect(refresh).toHaveBeenCalledTimes(2);
    visibility = 'visible';
    rerender({ active: false });
    vi.advanceTimersByTime(3_600_000);
    expect(refresh).toHaveBeenCalledTimes(2);
    unmount();
  });
});
