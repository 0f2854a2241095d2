// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeService, jsonAnswer, textAnswer } from './testing';
import { effectiveDownloadDir, fetchPresentationPreview, fetchStoredFile, setCustomDownloadDir } from './files';
import { setHostForTests, type Host } from './host';
import { setTransport } from './transport';

afterEach(() => {
  setTransport(null);
  setHostForTests(null);
  localStorage.clear();
});

describe('stored files', () => {
  it('returns the bytes of a stored file and fails with the error code otherwise', async () => {
    installFakeService((call) =>
      call.path === '/v1/blobs/a%2Fb/content'
        ? new Response(new Uint8Array([1, 2, 3]))
        : jsonAnswer(404, { error: 'unknown_blob_id' }),
    );
    expect([...(await fetchStoredFile('a/b'))]).toEqual([1, 2, 3]);
    await expect(fetchStoredFile('zzz')).rejects.toThrow('unknown_blob_id');
  });

  it.each([
    [jsonAnswer(503, { error: 'converter_missing' }), 'preview_conversion_failed'],
    [jsonAnswer(422, { error: 'preview_conversion_failed' }), 'preview_conversion_failed'],
    [textAnswer(401, '', 'Unauthorized'), 'unauthorized'],
    [jsonAnswer(403, { error: 'download_forbidden' }), 'download_forbidden'],
  ])('maps a refused preview to %#', async (answer, code) => {
    installFakeService(() => answer);
    await expect(fetchPresentationPreview('b1')).rejects.toThrow(code);
  });
});

describe('download folder', () => {
  const host = (folder: string | Error) =>
    ({
      isDesktop: true,
      defaultDownloadDir: async () => {
        if (folder instanceof Error) throw folder;
        return folder;
      },
    }) as Host;

  it.each([
    ['the custom folder first', '  /data/decks ', host('/home/u/Downloads'), '/data/decks'],
    ["the host's downloads folder without one", '', host('/home/u/Downloads'), '/home/u/Downloads'],
    ['empty when the host cannot tell', '', host(new Error('no folder')), ''],
    ['empty outside the host', '', null, ''],
  ])('%s', async (_name, custom, platform, expected) => {
    setCustomDownloadDir(custom);
    setHostForTests(platform);
    expect(await effectiveDownloadDir()).toBe(expected);
  });
});
