// Which section the workspace edits and the preview shows. An explicit choice scrolls the
// preview there; while that scroll runs, the preview reporting the section it is leaving is
// not taken as a new choice.
import { flatSectionTree, sectionStep, shownSectionOf, stepIndex } from '../record';
import type { StateAccess } from './state';

export const SELECTION_GUARD_MS = 600;

export class SectionSelection {
  private guardUntil = 0;
  private previewBeforeSelection: string | null = null;

  constructor(
    private readonly access: StateAccess,
    private readonly now: () => number,
  ) {}

  /** Resolves a section to one the record's tree shows; `baptism` is shown as its family. */
  resolve(id: string): string {
    const record = this.access.state().record;
    if (!record) return 'cover';
    const wanted = shownSectionOf(id);
    const entry = flatSectionTree(record).find((e) => e.id === wanted && !e.groupOnly);
    return entry ? entry.id : 'cover';
  }

  /** An explicit choice of a section (list, editor links). */
  select(id: string): void {
    this.previewBeforeSelection = this.access.state().previewSection;
    this.guardUntil = this.now() + SELECTION_GUARD_MS;
    this.show(this.resolve(id), true);
  }

  /** The preview scrolled another section into view. */
  previewScrolledTo(id: string): void {
    const state = this.access.state();
    if (this.now() < this.guardUntil && id === this.previewBeforeSelection) return;
    if (id === state.selectedSection) return;
    this.show(this.resolve(id), false);
  }

  /** A link inside the preview asks for a section. */
  previewNavigate(id: string): void {
    this.guardUntil = 0;
    this.select(id);
    this.guardUntil = 0;
  }

  private show(id: string, scroll: boolean): void {
    const step = sectionStep(id);
    this.access.update({
      selectedSection: id,
      previewSection: id,
      ...(step ? { stepIndex: stepIndex(step) } : {}),
      ...(scroll ? { scrollRequest: this.access.state().scrollRequest + 1 } : {}),
    });
  }
}
