// Every message fragment of the application, one line each. Add yours here.
import type { MessageFragment } from './fragment';

export const fragments: readonly MessageFragment[] = [];
