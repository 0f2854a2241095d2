import { ApiError } from './errors';

const EXCERPT_LENGTH = 160;

function excerptOf(text: string): string {
  return text.replace(/\s+/g, ' ').trim().slice(0, EXCERPT_LENGTH);
}

// The service's error code of a parsed error body, if it has one.
export function errorCodeOfBody(body: unknown): string | null {
  if (body && typeof body === 'object' && !Array.isArray(body) && 'error' in body) {
    const code = (body as { error: unknown }).error;
    if (code !== undefined && code !== null && code !== '') return String(code);
  }
  return null;
}

// Some proxies answer HTTP/2 without a reason phrase; keep the failure readable then.
function statusTextOf(response: Response): string {
  return response.statusText || `HTTP ${response.status}`;
}

// The body as JSON, or an ApiError carrying the service's code, a text excerpt or a
// status text. An empty body is null, never an error.
export async function readJson<T = unknown>(response: Response): Promise<T> {
  const text = await response.text();
  let body: unknown = null;
  if (text !== '') {
    try {
      body = JSON.parse(text);
    } catch {
      const excerpt = excerptOf(text);
      // A web page where JSON belongs (a proxy's or the interface's own entry page) means the
      // request never reached the service; its markup is no message for a person.
      if (/^<(!doctype html|html)[\s>]/i.test(excerpt)) throw new ApiError('api_unavailable', response.status);
      if (response.ok) throw new ApiError(excerpt || 'invalid_json', response.status);
      // A gateway or framework page instead of our JSON means the service itself is down.
      if (response.status === 502 || /internal server error/i.test(excerpt)) {
        throw new ApiError('api_unavailable', response.status);
      }
      throw new ApiError(excerpt || response.statusText || 'invalid_json', response.status);
    }
  }
  if (!response.ok) throw new ApiError(errorCodeOfBody(body) ?? statusTextOf(response), response.status);
  return body as T;
}

// The failure of an answer that is not read as JSON (file bytes): the body's error code,
// else the status text.
export async function errorOfResponse(response: Response): Promise<ApiError> {
  let body: unknown = null;
  try {
    body = JSON.parse(await response.text());
  } catch {
    body = null;
  }
  return new ApiError(errorCodeOfBody(body) ?? statusTextOf(response), response.status);
}
