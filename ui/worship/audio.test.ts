import { describe, expect, it } from 'vitest';
import { durationOf, sharedInFlight } from './audio';

describe('audio requests', () => {
  it('shares a read while it is in flight and asks again once it settled', async () => {
    let calls = 0;
    let release: (v: string) => void = () => undefined;
    const read = sharedInFlight(() => {
      calls++;
      return new Promise<string>((resolve) => (release = resolve));
    });
    const a = read('v');
    const b = read('v');
    release('ready');
    expect(await a).toBe('ready');
    expect(await b).toBe('ready');
    expect(calls).toBe(1);
    const c = read('v');
    release('again');
    await c;
    expect(calls).toBe(2);
  });

  it('ends the sharing after a failure too', async () => {
    let calls = 0;
    const read = sharedInFlight(() =>
      calls++ === 0 ? Promise.reject(new Error('network_error')) : Promise.resolve(1),
    );
    await expect(read('v')).rejects.toThrow('network_error');
    expect(await read('v')).toBe(1);
  });

  it.each([
    [{ durationSeconds: 241.9 }, 241],
    [{ durationSeconds: 0 }, null],
    [{ durationSeconds: -3 }, null],
    [{}, null],
    [null, null],
  ])('length answer %j', (answer, expected) => expect(durationOf(answer)).toBe(expected));
});
