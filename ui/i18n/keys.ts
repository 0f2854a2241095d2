import type { fragments } from './messages';

// Dotted paths of every text in a tree, e.g. "nav.menu".
// Distributes over a union, so the keys of every fragment count, not only the shared ones.
type Leaves<T, Prefix extends string = ''> = T extends unknown
  ? { [K in keyof T & string]: T[K] extends string ? `${Prefix}${K}` : Leaves<T[K], `${Prefix}${K}.`> }[keyof T &
      string]
  : never;

type Fragments = typeof fragments;

// Every key of the English table; a misspelt key fails the type check.
export type StaticMessageKey = Leaves<Fragments[number]['en']>;

// Keys whose last part is data (an error code, a role, a section or step id, a month number)
// are built at run time.
type DynamicMessageKey =
  | `errors.${string}`
  | `auth.role.${string}`
  | `bulletin.sections.${string}`
  | `bulletin.steps.${string}`
  | `admin.month.${string}`;

export type MessageKey = StaticMessageKey | DynamicMessageKey;
