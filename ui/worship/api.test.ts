import { afterEach, describe, expect, it } from 'vitest';
import { installSessionCredentials, setTransport } from '../api';
import { bodyJson, installFakeService, jsonAnswer } from '../api/testing';
import { bulletinPlaylist, invitePlaylist } from './api';
import { isLyricsFileName } from './step/LyricsFile';
import { matchingMembers } from './step/InviteDialog';

const staff = { validAccessToken: () => 'staff-token', hasRefreshToken: () => true, renew: async () => 'renewed' };
const answer = { playlist: { id: 'p', title: 'T' }, items: [{ id: 'i', youtubeVideoId: 'abcdefghijk', title: 'S' }] };

afterEach(() => {
  setTransport(null);
  installSessionCredentials(null);
});

describe('playlist requests', () => {
  it('sends invitation requests without the signed-in staff member’s credentials', async () => {
    installSessionCredentials(staff);
    const calls = installFakeService(() => jsonAnswer(200, answer));
    const target = invitePlaylist('to/ken');
    await target.read();
    await target.reorder(['i']);
    expect(calls.map((c) => [c.method, c.path])).toEqual([
      ['GET', '/v1/playlists/invite/to%2Fken'],
      ['PUT', '/v1/playlists/invite/to%2Fken/items/order'],
    ]);
    for (const call of calls) expect(call.headers.get('Authorization')).toBeNull();
    expect(bodyJson(calls[1])).toEqual({ itemIds: ['i'] });
  });

  it('sends the bulletin’s requests with them, and reads the answer’s shape', async () => {
    installSessionCredentials(staff);
    const calls = installFakeService(() => jsonAnswer(200, { ...answer, addedCount: 0, skippedCount: 1 }));
    const got = await bulletinPlaylist('b1').add({ url: 'https://youtu.be/abcdefghijk' });
    expect(calls[0].headers.get('Authorization')).toBe('Bearer staff-token');
    expect(got).toMatchObject({ addedCount: 0, skippedCount: 1, items: [{ playClips: null, playStartSec: null }] });
  });

  it('fails with the service’s code', async () => {
    installFakeService(() => jsonAnswer(404, { error: 'invalid_invite_token' }));
    await expect(invitePlaylist('x').read()).rejects.toThrow('invalid_invite_token');
  });
});

describe('small rules of the worship step', () => {
  it.each([
    ['Lyrics.PPTX', true],
    ['old.ppt', true],
    ['lyrics.key', false],
    ['pptx', false],
  ])('lyrics file %s', (name, ok) => expect(isLyricsFileName(name)).toBe(ok));

  it('finds members by name or e-mail, trimmed and in any case', () => {
    const members = [
      { id: '1', displayName: 'Grace Lin', email: 'grace@church.test' },
      { id: '2', displayName: '', email: 'DAVID@church.test' },
    ];
    expect(matchingMembers(members, '  LIN ').map((m) => m.id)).toEqual(['1']);
    expect(matchingMembers(members, 'david').map((m) => m.id)).toEqual(['2']);
    expect(matchingMembers(members, '')).toHaveLength(2);
  });
});
