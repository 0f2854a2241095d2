// The preview deck, rebuilt whenever the record's composition can have changed. Builds may
// overlap (typing faster than a composition takes); only the newest one is ever shown, an
// older one that finishes late is released at once. A failure keeps the deck shown before.
import type { DeckPlan, PptxFile } from '../../presentation';

export interface BuiltDeck {
  readonly file: PptxFile;
  readonly plan: DeckPlan;
}

export interface PreviewDeckState {
  readonly deck: BuiltDeck | null;
  readonly loading: boolean;
  readonly failed: boolean;
  /** Increased whenever a build finished and was shown (also when it failed). */
  readonly settled: number;
  /** The fingerprint the shown deck was built for. */
  readonly key?: string;
}

export const INITIAL_DECK_STATE: PreviewDeckState = { deck: null, loading: false, failed: false, settled: 0 };

export class PreviewBuilds<R> {
  private generation = 0;
  private key: string | null = null;
  private current: PreviewDeckState = INITIAL_DECK_STATE;
  private disposed = false;

  constructor(
    private readonly build: (record: R) => Promise<BuiltDeck>,
    private readonly onChange: (state: PreviewDeckState) => void,
    /** Gives back what a deck holds (its slide pictures) once it is no longer shown. */
    private readonly release: (deck: BuiltDeck) => void,
  ) {}

  get state(): PreviewDeckState {
    return this.current;
  }

  /** Builds for the record unless the last request had the same key (fingerprint). */
  request(record: R, key: string): void {
    if (this.disposed || key === this.key) return;
    this.key = key;
    const generation = ++this.generation;
    this.set({ loading: true });
    this.build(record).then(
      (deck) => {
        if (generation !== this.generation) {
          this.release(deck);
          return;
        }
        const previous = this.current.deck;
        this.set({ deck, key, loading: false, failed: false, settled: this.current.settled + 1 });
        if (previous && previous !== deck) this.release(previous);
      },
      (error: unknown) => {
        if (generation !== this.generation) return;
        console.error('preview deck could not be built', error);
        this.set({ loading: false, failed: true, settled: this.current.settled + 1 });
      },
    );
  }

  /** Builds again even when nothing in the record changed (a stored file was replaced). */
  refresh(record: R): void {
    const key = this.key;
    this.key = null;
    this.request(record, key ?? '');
  }

  dispose(): void {
    this.generation++;
    this.disposed = true;
    if (this.current.deck) this.release(this.current.deck);
    this.current = INITIAL_DECK_STATE;
  }

  private set(patch: Partial<PreviewDeckState>): void {
    if (this.disposed) return;
    this.current = { ...this.current, ...patch };
    this.onChange(this.current);
  }
}
