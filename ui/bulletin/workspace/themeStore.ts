// The shared holiday and activity templates of the whole application: the options users added
// and, per option key, the edited template in use. One store per window; a load while one runs
// joins it unless forced, and a failed load leaves the store as it was.
import { isCustomOptionKey } from '../record';

export type ThemeKind = 'holiday' | 'activity';

export interface ThemeOptionEntry {
  readonly key: string;
  readonly kind: ThemeKind;
  readonly title: string;
  readonly blobId: string;
}

export interface ThemeCatalogue {
  templates: Record<string, string>;
  options: ThemeOptionEntry[];
}

function readCatalogue(raw: unknown): ThemeCatalogue {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const templates: Record<string, string> = {};
  if (r.templates && typeof r.templates === 'object' && !Array.isArray(r.templates))
    for (const [k, v] of Object.entries(r.templates)) if (typeof v === 'string' && v) templates[k] = v;
  const options = (Array.isArray(r.options) ? r.options : [])
    .filter((o): o is Record<string, unknown> => !!o && typeof o === 'object')
    .filter((o) => typeof o.key === 'string' && isCustomOptionKey(o.key))
    .map((o) => ({
      key: o.key as string,
      kind: (o.kind === 'activity' ? 'activity' : 'holiday') as ThemeKind,
      title: typeof o.title === 'string' ? o.title : '',
      blobId: typeof o.blobId === 'string' ? o.blobId : '',
    }));
  return { templates, options };
}

export class ThemeStore {
  private map: Map<string, string> | null = null;
  private options: ThemeOptionEntry[] = [];
  private running: Promise<void> | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly fetchCatalogue: () => Promise<unknown>) {}

  /** The holiday-template map; null until a load has succeeded. */
  templates(): ReadonlyMap<string, string> | null {
    return this.map;
  }

  load(force = false): Promise<void> {
    if (this.running && !force) return this.running;
    const run = this.fetchCatalogue().then(
      (raw) => {
        const c = readCatalogue(raw);
        this.map = new Map(Object.entries(c.templates));
        this.options = c.options;
        this.notify();
      },
      () => undefined,
    );
    const tracked = run.finally(() => {
      if (this.running === tracked) this.running = null;
    });
    this.running = tracked;
    return tracked;
  }

  optionsOf(kind: ThemeKind): readonly ThemeOptionEntry[] {
    return this.options.filter((o) => o.kind === kind);
  }

  option(key: string): ThemeOptionEntry | undefined {
    return this.options.find((o) => o.key === key);
  }

  titles(): ReadonlyMap<string, string> {
    return new Map(this.options.map((o) => [o.key, o.title]));
  }

  setEntry(key: string, blobId: string | null): void {
    const map = new Map(this.map ?? []);
    if (blobId) map.set(key, blobId);
    else map.delete(key);
    this.map = map;
    this.notify();
  }

  /** Replaces the option with the same key or appends it; a new one gets its own upload as entry. */
  upsert(option: ThemeOptionEntry): void {
    const known = this.options.some((o) => o.key === option.key);
    this.options = known ? this.options.map((o) => (o.key === option.key ? option : o)) : [...this.options, option];
    if (!known && option.blobId) this.setEntry(option.key, option.blobId);
    else this.notify();
  }

  remove(key: string): void {
    this.options = this.options.filter((o) => o.key !== key);
    if (this.map?.has(key)) this.setEntry(key, null);
    else this.notify();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private notify(): void {
    for (const l of [...this.listeners]) l();
  }
}
