// A fake service for tests: records every request the client sends and answers from a
// handler, so request-layer behaviour is checked without sockets.
import { setTransport } from './transport';

export interface RecordedCall {
  url: string;
  path: string;
  method: string;
  headers: Headers;
  body: BodyInit | null | undefined;
}

type Handler = (call: RecordedCall) => Response | Promise<Response>;

export function jsonAnswer(status: number, body: unknown, statusText = ''): Response {
  return new Response(body === undefined ? '' : JSON.stringify(body), {
    status,
    statusText,
    headers: { 'Content-Type': 'application/json' },
  });
}

export function textAnswer(status: number, text: string, statusText = ''): Response {
  return new Response(text, { status, statusText, headers: { 'Content-Type': 'text/plain' } });
}

export function installFakeService(handler: Handler): RecordedCall[] {
  const calls: RecordedCall[] = [];
  setTransport(async (url, init) => {
    const call: RecordedCall = {
      url,
      path: new URL(url).pathname,
      method: (init.method ?? 'GET').toUpperCase(),
      headers: new Headers(init.headers),
      body: init.body,
    };
    calls.push(call);
    return handler(call);
  });
  return calls;
}

export function bodyJson(call: RecordedCall): unknown {
  return JSON.parse(String(call.body));
}
