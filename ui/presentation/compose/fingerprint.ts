// A text that changes whenever the composed deck of a record can change, so the preview is
// rebuilt exactly when needed: the fields the record's field table marks as composing. The two
// leading constants change with the composition itself.
import { COMPOSING_FIELDS, type BulletinRecord } from '../../bulletin/record/index';

const COMPOSITION_VERSION = 'custom-slides-v1';
const FITTING_VERSION = 'zh-fit-safe-2026-09-06a';

const list = (value: unknown) => (Array.isArray(value) ? value.join(',') : '');

export function compositionFingerprint(b: BulletinRecord): string {
  const fields = Object.entries(COMPOSING_FIELDS)
    .filter(([, composes]) => composes)
    .map(([name]) => {
      const value = b[name as keyof BulletinRecord];
      // The same hidden sections in another order show the same slides.
      if (name === 'hiddenSections') return list([...(b.hiddenSections ?? [])].sort());
      return value === undefined ? '' : JSON.stringify(value);
    });
  return [COMPOSITION_VERSION, FITTING_VERSION, ...fields].join('|');
}
