// The slide editor's state and every operation on it, apart from React: the working copy and
// its slides, the edited entry list with its history, the focus, the selection, the batch and
// the clipboard. Views subscribe and draw; saving and insertion live in `working.ts`.
import {
  applyShapeTextOverride,
  pptxFile,
  slidesContentEqual,
  type PptxFile,
  type SlideEntry,
} from '../../presentation';
import { findElementById } from '../elements';
import { FLUSH_TEXT_EVENT, REPORT_SELECTION_EVENT } from '../TextEditor';
import type { SlideSize } from '../model';
import { applyElementCommand, type CommandTexts, type ElementCommand } from './commands';
import type { RunEdit } from './runFormat';
import { readRunFormatAt, type TextRange } from './runRange';
import { changeEntries, freshHistory, redoEntries, undoEntries, type EntryHistory } from './history';
import { fetchPackage, readPackageView, WORKING_COPY_NAME, type Layout, type PackageView } from './package';
import { addSlideAfter, moveSlide, resetSlideEdits, updateEntry, withSlideXml } from './slideList';
import { countMatches, replaceAll } from './textCase';

export interface EditorFailure {
  readonly error: unknown;
  readonly code: string;
}

export interface EditorState {
  readonly loading: boolean;
  readonly failure: EditorFailure | null;
  readonly workingCopy: PptxFile | null;
  readonly baselineFile: PptxFile | null;
  readonly baseline: readonly SlideEntry[];
  readonly history: EntryHistory;
  readonly xml: ReadonlyMap<string, string>;
  readonly size: SlideSize;
  readonly layouts: readonly Layout[];
  readonly slideLayouts: ReadonlyMap<string, string>;
  readonly focus: number;
  readonly selected: number | null;
  /** The stretch of text chosen in the element being typed into; run formatting applies to it. */
  readonly textRange: (TextRange & { readonly elementId: number }) | null;
  /** Slide identities chosen in batch mode; null when batch mode is off. */
  readonly batch: ReadonlySet<string> | null;
  readonly clipboard: string | null;
  /** The run format the format painter carries to the next element selected. */
  readonly painter: RunEdit | null;
  readonly workingCopyChanged: boolean;
  readonly textPending: boolean;
  readonly saving: boolean;
}

const EMPTY: EditorState = {
  loading: true,
  failure: null,
  workingCopy: null,
  baselineFile: null,
  baseline: [],
  history: freshHistory([]),
  xml: new Map(),
  size: { cx: 12192000, cy: 6858000 },
  layouts: [],
  slideLayouts: new Map(),
  focus: 0,
  selected: null,
  textRange: null,
  batch: null,
  clipboard: null,
  painter: null,
  workingCopyChanged: false,
  textPending: false,
  saving: false,
};

export class EditorSession {
  private state: EditorState = EMPTY;
  private readonly listeners = new Set<() => void>();
  private loadGeneration = 0;

  constructor(readonly texts: CommandTexts) {}

  getState = (): EditorState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  set(change: Partial<EditorState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  get entries(): readonly SlideEntry[] {
    return this.state.history.entries;
  }

  get current(): SlideEntry | undefined {
    return this.entries[this.state.focus];
  }

  /** The slide's XML as edited: its override, else what the working copy stores. */
  currentXml(entry: SlideEntry | undefined = this.current): string | undefined {
    if (!entry) return undefined;
    return entry.slideXmlOverride ?? (entry.isNew ? undefined : this.state.xml.get(entry.slidePath));
  }

  /** Whether element commands may act on the current slide: stored, not new, not pending. */
  get canEditElements(): boolean {
    const entry = this.current;
    return !!entry && !entry.isNew && !entry.pending && this.currentXml(entry) !== undefined;
  }

  get dirty(): boolean {
    const s = this.state;
    return s.workingCopyChanged || s.textPending || !slidesContentEqual(s.history.entries, s.baseline);
  }

  /** Opens a package from its bytes or its address; a load overtaken by a newer one is dropped. */
  async load(source: Uint8Array | string): Promise<void> {
    const generation = ++this.loadGeneration;
    this.set({ loading: true, failure: null, selected: null, textRange: null, batch: null, focus: 0 });
    try {
      const bytes = typeof source === 'string' ? await fetchPackage(source) : source;
      const file = pptxFile(bytes, WORKING_COPY_NAME);
      const view = await readPackageView(file);
      if (generation !== this.loadGeneration) return;
      this.adopt(file, view, { baselineFile: file, workingCopyChanged: false, loading: false });
    } catch (error) {
      if (generation !== this.loadGeneration) return;
      this.set({ ...EMPTY, loading: false, failure: { error, code: 'load_failed' } });
    }
  }

  /** A new working copy read in: entries, baseline and history start again. */
  adopt(file: PptxFile, view: PackageView, extra: Partial<EditorState>, focusPath?: string): void {
    const at = focusPath ? view.entries.findIndex((e) => e.slidePath === focusPath) : -1;
    this.set({
      workingCopy: file,
      baseline: view.entries,
      history: freshHistory(view.entries),
      xml: view.xml,
      size: view.size,
      layouts: view.layouts,
      slideLayouts: view.slideLayouts,
      focus: at >= 0 ? at : Math.min(this.state.focus, Math.max(0, view.entries.length - 1)),
      selected: null,
      textRange: null,
      ...extra,
    });
  }

  /** Every change of the list goes through here and onto the undo stack. */
  changeEntries(next: readonly SlideEntry[], extra: Partial<EditorState> = {}): void {
    const history = changeEntries(this.state.history, next);
    const focus = Math.max(0, Math.min(extra.focus ?? this.state.focus, history.entries.length - 1));
    this.set({ ...extra, history, focus });
  }

  undo(): void {
    this.set({ history: undoEntries(this.state.history), selected: null, textRange: null });
    this.clampFocus();
  }

  redo(): void {
    this.set({ history: redoEntries(this.state.history), selected: null, textRange: null });
    this.clampFocus();
  }

  private clampFocus(): void {
    const last = Math.max(0, this.entries.length - 1);
    if (this.state.focus > last) this.set({ focus: last });
  }

  selectSlide(index: number): void {
    if (index < 0 || index >= this.entries.length) return;
    this.set({ focus: index, selected: null, textRange: null });
  }

  selectElement(id: number | null): void {
    this.set({ selected: id, textRange: null });
    const painter = this.state.painter;
    if (painter && id !== null) {
      this.set({ painter: null });
      this.command({ type: 'runFormat', edit: painter });
    }
  }

  /** The text chosen in the element being typed into (a caret is an empty stretch); null for none. */
  setTextRange(range: (TextRange & { readonly elementId: number }) | null): void {
    this.set({ textRange: range });
  }

  /** The chosen stretch of the selected element's text, or null when the whole element is meant. */
  get selectedTextRange(): TextRange | null {
    const { textRange, selected } = this.state;
    return textRange && textRange.elementId === selected ? { start: textRange.start, end: textRange.end } : null;
  }

  /** Picks up the selection's run format, or puts the painter down when it is on. */
  toggleFormatPainter(): void {
    if (this.state.painter) {
      this.set({ painter: null });
      return;
    }
    const xml = this.selectedXml();
    if (!xml) return;
    const f = readRunFormatAt(xml, this.selectedTextRange);
    this.set({
      painter: {
        bold: f.bold,
        italic: f.italic,
        underline: f.underline,
        strike: f.strike,
        shadow: f.shadow,
        ...(f.size ? { size: f.size } : {}),
        ...(f.color ? { color: f.color } : {}),
        highlight: f.highlight ?? null,
        ...(f.typeface ? { typeface: f.typeface } : {}),
      },
    });
  }

  reorder(from: number, to: number): void {
    if (from === to) return;
    this.changeEntries(moveSlide(this.entries, from, to), { focus: to });
  }

  addAfter(blank: boolean): void {
    const next = addSlideAfter(this.entries, this.state.focus, blank);
    if (next) this.changeEntries(next, { focus: this.state.focus + 1, selected: null });
  }

  /** Applies a change to the current slide's XML; an unchanged result or a failure changes nothing. */
  mutateSlide(change: (xml: string) => string | undefined, selected?: number | null): boolean {
    const entry = this.current;
    const xml = this.currentXml(entry);
    if (!entry || xml === undefined || !this.canEditElements) return false;
    let next: string | undefined;
    try {
      next = change(xml);
    } catch {
      return false;
    }
    if (next === undefined || next === xml) return false;
    this.changeEntries(
      updateEntry(this.entries, this.state.focus, (e) => withSlideXml(e, next)),
      selected !== undefined ? { selected } : {},
    );
    return true;
  }

  command(command: ElementCommand): boolean {
    // Run formatting goes to the chosen stretch of text when there is one, else the element. A
    // key pressed right after the selection moved comes before the browser's selection event.
    if (command.type === 'runFormat' && typeof window !== 'undefined')
      window.dispatchEvent(new Event(REPORT_SELECTION_EVENT));
    const range = this.selectedTextRange;
    if (command.type === 'runFormat' && !command.range && range) command = { ...command, range };
    // Text still being typed is committed first, or the change of the slide would drop it.
    if (this.state.textPending && typeof window !== 'undefined') window.dispatchEvent(new Event(FLUSH_TEXT_EVENT));
    let selected: number | null = this.state.selected;
    const done = this.mutateSlide((xml) => {
      const result = applyElementCommand(xml, this.state.selected, command, {
        size: this.state.size,
        texts: this.texts,
      });
      if (result) selected = result.selected;
      return result?.xml;
    });
    if (done) this.set({ selected });
    return done;
  }

  /** Typed text: applied to the slide's XML at once when it is known, else kept per shape. */
  setShapeText(shapeIndex: number, text: string): void {
    const entry = this.current;
    if (!entry) return;
    const xml = this.currentXml(entry);
    if (xml !== undefined && !entry.isNew) {
      try {
        const next = applyShapeTextOverride(xml, shapeIndex, text);
        this.changeEntries(updateEntry(this.entries, this.state.focus, (e) => ({ ...e, slideXmlOverride: next })));
      } catch {
        // The entry stays as it was.
      }
      return;
    }
    this.changeEntries(
      updateEntry(this.entries, this.state.focus, (e) => ({
        ...e,
        shapeTextOverrides: { ...e.shapeTextOverrides, [shapeIndex]: text },
      })),
    );
  }

  resetSlide(): void {
    this.changeEntries(updateEntry(this.entries, this.state.focus, resetSlideEdits), { selected: null });
  }

  selectedXml(): string | undefined {
    const xml = this.currentXml();
    return xml !== undefined && this.state.selected !== null
      ? findElementById(xml, this.state.selected)?.xml
      : undefined;
  }

  copy(cut = false): void {
    const element = this.selectedXml();
    if (!element) return;
    this.set({ clipboard: element });
    if (cut) this.command({ type: 'deleteSelection' });
  }

  paste(xml: string | null = this.state.clipboard): void {
    if (xml) this.command({ type: 'paste', xml });
  }

  duplicateSelection(): void {
    const element = this.selectedXml();
    if (element) this.paste(element);
  }

  matches(find: string, matchCase: boolean): number {
    const xml = this.currentXml();
    return xml === undefined ? 0 : countMatches(xml, find, matchCase);
  }

  /** Answers how many occurrences were replaced. */
  replaceAll(find: string, replacement: string, matchCase: boolean): number {
    const count = this.matches(find, matchCase);
    if (!count) return 0;
    return this.mutateSlide((xml) => replaceAll(xml, find, replacement, matchCase)) ? count : 0;
  }
}
