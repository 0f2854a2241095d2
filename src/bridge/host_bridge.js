// Page half of the invocation channel. The host runs this before any script of
// the page, so the interface can tell at once that it runs inside the host.
(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.pelorin;
  if (!channel || window.__PELORIN_HOST__) return;

  const label = String(window.__PELORIN_LABEL__ || '');
  const listeners = new Map();
  let nextId = 1;

  // One request, one answer: {ok: value} or {error: {code, message}}. A reply
  // that carries bytes (an HTTP body) attaches them to the value as `body`.
  async function invoke(command, args, options) {
    const message = { id: nextId++, command: String(command), args: args || {} };
    if (options && options.headers) message.headers = options.headers;
    if (options && options.body !== undefined) message.body = options.body;
    const reply = await channel.postMessage(message);
    if (reply && Object.prototype.hasOwnProperty.call(reply, 'ok')) {
      const value = reply.ok;
      if (reply.body !== undefined && value && typeof value === 'object') value.body = reply.body;
      return value;
    }
    const failure = (reply && reply.error) || { code: 'no_answer', message: 'the host did not answer' };
    const error = new Error(String(failure.message || failure.code));
    error.code = String(failure.code || 'error');
    throw error;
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
})();
