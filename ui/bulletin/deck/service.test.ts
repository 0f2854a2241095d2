import { afterEach, describe, expect, it } from 'vitest';
import { setTransport } from '../../api';
import { installFakeService, jsonAnswer, type RecordedCall } from '../../api/testing';
import { fetchDoxologyAudio, listPptxSlidesInPresentationOrder } from '../../presentation';
import { churchBirthday, churchTemplate, richSampleBulletin, RICH_SAMPLE_SCRIPTURE } from '../../presentation/testing';
import { deckServiceDeps, fetchScriptureBodies, previewDeck } from '.';

afterEach(() => setTransport(null));

const bytes = (file: { bytes: Uint8Array }) => new Response(file.bytes as Uint8Array<ArrayBuffer>, { status: 200 });

describe('scripture passage request', () => {
  it.each<[number, unknown, string | null]>([
    [404, { error: 'scripture_not_found' }, null],
    [503, { error: 'scripture_unavailable' }, null],
    [401, { error: 'unauthorized' }, 'unauthorized'],
    [403, { error: 'bulletin_forbidden' }, 'forbidden'],
    [500, { error: 'scripture_failed' }, 'scripture_failed'],
  ])('answer %i means %j', async (status, body, failure) => {
    installFakeService(() => jsonAnswer(status, body));
    const result = fetchScriptureBodies('约翰福音 John', '1:1-9');
    if (failure) await expect(result).rejects.toThrow(failure);
    else await expect(result).resolves.toBeNull();
  });

  it('sends the book and reference as query values', async () => {
    const calls = installFakeService(() => jsonAnswer(200, RICH_SAMPLE_SCRIPTURE));
    await expect(fetchScriptureBodies('雅歌 Song of Songs', '2:1-4')).resolves.toEqual(RICH_SAMPLE_SCRIPTURE);
    expect(new URL(calls[0].url).searchParams.get('scriptureBook')).toBe('雅歌 Song of Songs');
  });
});

describe('doxology recording', () => {
  it('is read from the stream address once the service has it, and is absent without the service', async () => {
    const mp3 = new Uint8Array([1, 2, 3]);
    installFakeService((call) =>
      call.path.endsWith('/audio')
        ? jsonAnswer(200, { status: 'ready', blobId: 'b', streamUrl: '/v1/blobs/b/content' })
        : new Response(mp3, { status: 200 }),
    );
    await expect(fetchDoxologyAudio('Pq3mZ8xK2aB', deckServiceDeps())).resolves.toEqual(mp3);
    installFakeService(() => jsonAnswer(404, { error: 'not_found' }));
    await expect(fetchDoxologyAudio('Pq3mZ8xK2aB', deckServiceDeps())).resolves.toBeNull();
  });
});

describe('preview deck', () => {
  it('composes the rich sample from the service’s answers', { timeout: 60_000 }, async () => {
    const routes: [RegExp, (call: RecordedCall) => Response][] = [
      [/template\/file$/, () => bytes(churchTemplate())],
      [/template\/birthday\/(\d+)$/, (call) => bytes(churchBirthday(Number(/(\d+)$/.exec(call.path)![1])))],
      [/scripture-bodies$/, () => jsonAnswer(200, RICH_SAMPLE_SCRIPTURE)],
    ];
    const calls = installFakeService((call) => {
      const route = routes.find(([pattern]) => pattern.test(call.path));
      return route ? route[1](call) : jsonAnswer(404, { error: 'not_found' });
    });
    const deck = await previewDeck(richSampleBulletin());
    expect(deck.name).toBe('bulletin-2026-12-20.pptx');
    expect((await listPptxSlidesInPresentationOrder(deck)).length).toBeGreaterThan(40);
    expect(calls.map((c) => c.path)).toContain('/v1/bulletins/template/birthday/12');
    expect(calls.map((c) => c.path)).toContain('/v1/blobs/blob-message/content');
  });
});
