// Page half of the invocation channel. The host runs this before any script of the page,
// in the top frame of the interface's own documents only, with the window's label. The
// document's secret comes from the host once per document, asked for here before any page
// script runs; calls without it (from other documents or embedded frames) are refused.
((label) => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.pelorin;
  if (!channel || window.__PELORIN_HOST__) return;

  // Everything used with the secret is taken now, before page scripts run: a page script
  // that later replaces a global (Object.assign, fetch, the channel's postMessage) sees
  // neither the secret nor the calls.
  const post = channel.postMessage.bind(channel);
  const pageFetch = window.fetch.bind(window);
  const assign = Object.assign;
  const create = Object.create;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
  const stringify = JSON.stringify;
  const parseJson = JSON.parse;
  const encode = encodeURIComponent;
  const decode = decodeURIComponent;
  const listeners = new Map();
  let nextId = 1;

  // The secret stays in this closure; calls wait for `ready`, which carries nothing.
  let secret = '';
  const ready = post({ command: '__hello' }).then(
    (answer) => {
      secret = (answer && typeof answer.token === 'string' && answer.token) || '';
    },
    () => {},
  );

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
    await ready;
    const headers = assign(create(null), options.headers || {});
    headers['x-pelorin-args'] = encode(stringify(args));
    headers['x-pelorin-token'] = secret;
    const response = await pageFetch('/__pelorin__/invoke/' + encode(command), {
      method: 'POST',
      headers,
      body: options.body === undefined ? new Uint8Array(0) : options.body,
    });
    const result = response.headers.get('x-pelorin-result');
    const envelope = result ? parseJson(decode(result)) : null;
    if (!envelope || !hasOwn(envelope, 'ok')) throw failure(envelope);
    const value = envelope.ok;
    if (options.binary && value && typeof value === 'object') value.body = await response.arrayBuffer();
    return value;
  }

  // One request, one answer: {ok: value} or {error: {code, message}}.
  async function invoke(command, args, options) {
    const name = String(command);
    const named = args || {};
    if (options && (options.body !== undefined || options.binary)) return invokeWithBytes(name, named, options);
    await ready;
    const message = create(null);
    message.id = nextId++;
    message.token = secret;
    message.command = name;
    message.args = named;
    if (options && options.headers) message.headers = options.headers;
    const envelope = await post(message);
    if (envelope && hasOwn(envelope, 'ok')) return envelope.ok;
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

  defineProperty(window, '__PELORIN_HOST__', {
    value: freeze({ label, invoke, listen, __event: deliver }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})
