import { describe, expect, it } from 'vitest';
import { readJson } from './json';
import { jsonAnswer, textAnswer } from './testing';

describe('readJson', () => {
  it.each([
    ['empty successful body', new Response('', { status: 200 }), { value: null }],
    ['object body', jsonAnswer(200, { a: 1 }), { value: { a: 1 } }],
    [
      'HTML 502 gateway page',
      textAnswer(502, '<html><body>Bad Gateway</body></html>', 'Bad Gateway'),
      { error: 'api_unavailable' },
    ],
    [
      'plain "Internal Server Error" 500',
      textAnswer(500, 'Internal Server Error', 'Internal Server Error'),
      { error: 'api_unavailable' },
    ],
    [
      'the same text with a successful status',
      textAnswer(200, 'Internal Server Error'),
      { error: 'Internal Server Error' },
    ],
    ['a web page with a successful status', textAnswer(200, '\n<!DOCTYPE html><html>'), { error: 'api_unavailable' }],
    ['a web page with an error status', textAnswer(404, '<html lang="en">x</html>'), { error: 'api_unavailable' }],
    ['error object', jsonAnswer(409, { error: 'email_already_exists' }, 'Conflict'), { error: 'email_already_exists' }],
    ['error status without an error member', jsonAnswer(404, { message: 'x' }, 'Not Found'), { error: 'Not Found' }],
    [
      'non-JSON error text, excerpted',
      textAnswer(418, '  short   and\n\nstout  ', "I'm a teapot"),
      { error: 'short and stout' },
    ],
    ['whitespace-only error body', textAnswer(400, '   ', 'Bad Request'), { error: 'Bad Request' }],
  ])('%s', async (_name, response, expected) => {
    if ('value' in expected) await expect(readJson(response)).resolves.toEqual(expected.value);
    else await expect(readJson(response)).rejects.toMatchObject({ message: expected.error });
  });

  it('cuts a long non-JSON error text to 160 characters', async () => {
    const error = await readJson(textAnswer(400, 'x'.repeat(500))).catch((e: Error) => e);
    expect((error as Error).message).toHaveLength(160);
  });
});
