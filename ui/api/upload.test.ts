import { afterEach, describe, expect, it } from 'vitest';
import { uploadFile, type UploadProgress } from './upload';
import { bodyJson, jsonAnswer, installFakeService, type RecordedCall } from './testing';
import { setTransport } from './transport';

const MiB2 = 2_097_152;

// A service that takes chunks; `chunkAnswer` decides what each chunk POST gets.
function chunkService(chunkAnswer: (index: number, call: RecordedCall) => Response) {
  return installFakeService((call) => {
    if (call.path === '/v1/uploads') return jsonAnswer(200, { blobId: 'single' });
    if (call.path === '/v1/uploads/init') {
      const { size } = bodyJson(call) as { size: number };
      return jsonAnswer(200, { uploadId: 'u 1', totalChunks: Math.ceil(size / MiB2), chunkSize: MiB2 });
    }
    const chunk = /\/chunks\/(\d+)$/.exec(call.path);
    if (chunk) return chunkAnswer(Number(chunk[1]), call);
    if (call.path.endsWith('/complete')) return jsonAnswer(200, { blobId: 'chunked' });
    return jsonAnswer(404, { error: 'not_found' });
  });
}

const ack = (index: number) => jsonAnswer(200, { ok: true, index });

afterEach(() => setTransport(null));

describe('uploadFile', () => {
  it.each([
    [MiB2 - 1, 'single', ['/v1/uploads']],
    [MiB2, 'chunked', ['/v1/uploads/init', '/v1/uploads/u%201/chunks/0', '/v1/uploads/u%201/complete']],
  ])('a file of %i bytes goes %s', async (size, blobId, paths) => {
    const calls = chunkService(ack);
    const answer = await uploadFile(new Blob([new Uint8Array(size)]), {}, undefined, 'deck.pptx');
    expect(answer.blobId).toBe(blobId);
    expect(calls.map((c) => c.path)).toEqual(paths);
  });

  it('sends the chunk bytes by boundary and reports progress after each accepted chunk', async () => {
    const calls = chunkService(ack);
    const progress: UploadProgress[] = [];
    const size = MiB2 * 2 + 10;
    await uploadFile(new Blob([new Uint8Array(size)]), { title: 'T', notes: '', reuseExisting: true }, (p) =>
      progress.push(p),
    );
    expect(bodyJson(calls[0])).toEqual({ filename: 'upload', size, chunkSize: MiB2, title: 'T', reuseExisting: true });
    const chunks = calls.filter((c) => c.path.includes('/chunks/'));
    expect(chunks.map((c) => (c.body as Uint8Array).byteLength)).toEqual([MiB2, MiB2, 10]);
    expect(chunks.every((c) => c.headers.get('Content-Type') === 'application/octet-stream')).toBe(true);
    expect(progress).toEqual([
      { loaded: MiB2, total: size, percent: 50 },
      { loaded: MiB2 * 2, total: size, percent: 100 },
      { loaded: size, total: size, percent: 100 },
    ]);
  });

  it('accepts a chunk answered only with received = index + 1', async () => {
    chunkService((index) => jsonAnswer(200, { received: index + 1 }));
    await expect(uploadFile(new Blob([new Uint8Array(MiB2 + 1)]))).resolves.toEqual({ blobId: 'chunked' });
  });

  it('retries a chunk at once and succeeds on the third attempt', async () => {
    let attempts = 0;
    const calls = chunkService((index) => (++attempts < 3 ? jsonAnswer(500, { error: 'missing_chunk' }) : ack(index)));
    await expect(uploadFile(new Blob([new Uint8Array(MiB2)]))).resolves.toEqual({ blobId: 'chunked' });
    expect(calls.filter((c) => c.path.includes('/chunks/0'))).toHaveLength(3);
  });

  it.each([
    [
      'the last error',
      [jsonAnswer(200, { ok: false }), jsonAnswer(500, { error: 'x' }), jsonAnswer(400, { error: 'missing_chunk' })],
      'missing_chunk',
    ],
    ['chunk_not_acked when never acknowledged', [ack(5), ack(5), jsonAnswer(200, { ok: true })], 'chunk_not_acked'],
  ])('fails after three attempts with %s', async (_name, answers, code) => {
    const queue = [...answers];
    const calls = chunkService(() => queue.shift()!);
    await expect(uploadFile(new Blob([new Uint8Array(MiB2)]))).rejects.toThrow(code);
    expect(calls.some((c) => c.path.endsWith('/complete'))).toBe(false);
  });

  it.each([
    [413, { error: 'too_big' }],
    [400, { error: 'file_too_large' }],
    [400, {}],
  ])('falls back to chunks when a single request is refused with %i %j', async (status, body) => {
    const calls = installFakeService((call) => {
      if (call.path === '/v1/uploads') return jsonAnswer(status, body);
      if (call.path === '/v1/uploads/init') return jsonAnswer(200, { uploadId: 'u', totalChunks: 1, chunkSize: MiB2 });
      if (call.path.includes('/chunks/')) return ack(0);
      return jsonAnswer(200, { blobId: 'chunked' });
    });
    await expect(uploadFile(new Blob(['small']))).resolves.toEqual({ blobId: 'chunked' });
    expect(calls[1].path).toBe('/v1/uploads/init');
  });

  it('reports other single-request refusals as their code', async () => {
    installFakeService(() => jsonAnswer(403, { error: 'upload_forbidden' }));
    await expect(uploadFile(new Blob(['small']))).rejects.toThrow('upload_forbidden');
  });
});
