// Page half of the invocation channel. The host runs this before any script of
// the page, in the top frame only, with the window's label and a secret of the
// window: requests without the secret (from embedded third-party frames) are refused.
((label, token) => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.pelorin;
  if (!channel || window.__PELORIN_HOST__) return;

  // Kept before page scripts run, so later changes to window.fetch cannot see the secret.
  const pageFetch = window.fetch.bind(window);
  const listeners = new Map();
  let nextId = 1;

  function failure(envelope) {
    const detail = (envelope && envelope.error) || { code: 'no_answer', message: 'the host did not answer' };
    const error = new Error(String(detail.message || detail.code));
    error.code = String(detail.code || 'error');
    return error;
  }

  // Calls that carry bytes go over the local origin as an HTTP request: raw body and
  // headers in, raw body out, the answer envelope in a response header. Script
  // messages cannot carry array buffers.
  async function invokeWithBytes(command, args, options) {
    const headers = Object.assign({}, options.headers || {}, {
      'x-pelorin-args': encodeURIComponent(JSON.stringify(args)),
      'x-pelorin-token': token,
    });
    const response = await pageFetch('/__pelorin__/invoke/' + encodeURIComponent(command), {
      method: 'POST',
      headers,
      body: options.body === undefined ? new Uint8Array(0) : options.body,
    });
    const result = response.headers.get('x-pelorin-result');
    const envelope = result ? JSON.parse(decodeURIComponent(result)) : null;
    if (!envelope || !Object.prototype.hasOwnProperty.call(envelope, 'ok')) throw failure(envelope);
    const value = envelope.ok;
    if (options.binary && value && typeof value === 'object') value.body = await response.arrayBuffer();
    return value;
  }

  // One request, one answer: {ok: value} or {error: {code, message}}.
  async function invoke(command, args, options) {
    const name = String(command);
    const named = args || {};
    if (options && (options.body !== undefined || options.binary)) return invokeWithBytes(name, named, options);
    const message = { id: nextId++, token, command: name, args: named };
    if (options && options.headers) message.headers = options.headers;
    const envelope = await channel.postMessage(message);
    if (envelope && Object.prototype.hasOwnProperty.call(envelope, 'ok')) return envelope.ok;
    throw failure(envelope);
  }

  function listen(event, handler) {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    listeners.get(name).add(handler);
    return () => {
      const set = listeners.get(name);
      if (set) set.delete(handler);
    };
  }

  // Called by the host to deliver an event to this window.
  function deliver(event, payload) {
    const set = listeners.get(String(event));
    if (!set) return;
    for (const handler of Array.from(set)) {
      try {
        handler(payload);
      } catch (error) {
        console.error(error);
      }
    }
  }

  Object.defineProperty(window, '__PELORIN_HOST__', {
    value: Object.freeze({ label, invoke, listen, __event: deliver }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})
