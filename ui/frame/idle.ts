// Runs a task when the browser is idle, at the latest after `timeout` ms; where idle
// notifications do not exist (WebKit), after `fallback` ms. Returns a cancel function.
export function whenIdle(task: () => void, timeout: number, fallback: number): () => void {
  if (typeof requestIdleCallback === 'function') {
    const handle = requestIdleCallback(task, { timeout });
    return () => cancelIdleCallback(handle);
  }
  const handle = setTimeout(task, fallback);
  return () => clearTimeout(handle);
}
