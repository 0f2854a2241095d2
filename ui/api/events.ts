// The service's event streams. A page's EventSource cannot send headers, so the access token
// travels in the query.
import { fullUrl } from './base';

export function openEventStream(path: string, accessToken: string): EventSource {
  return new EventSource(`${fullUrl(path)}?access_token=${encodeURIComponent(accessToken)}`);
}
