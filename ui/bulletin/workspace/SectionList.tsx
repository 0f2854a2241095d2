// The sections of the open record as a list to choose from, in deck order.
import { useMemo } from 'react';
import { useTranslate } from '../../i18n';
import { type BulletinRecord, flatSectionLabel, flatSectionTree } from '../record';

export function SectionList({
  record,
  selected,
  onSelect,
}: {
  readonly record: BulletinRecord;
  readonly selected: string;
  readonly onSelect: (id: string) => void;
}) {
  const t = useTranslate();
  const entries = useMemo(() => flatSectionTree(record), [record]);
  const hidden = new Set(record.hiddenSections);
  return (
    <ol className="ws-sections">
      {entries.map((entry) => {
        const label = flatSectionLabel(entry, (key, values) => t(key as never, values));
        return (
          <li key={entry.id} className="ws-sections__item" style={{ paddingInlineStart: `${entry.depth * 16}px` }}>
            {entry.groupOnly ? (
              <span className="ws-sections__group">{label}</span>
            ) : (
              <button
                type="button"
                className="ws-sections__button"
                aria-current={entry.id === selected ? 'true' : undefined}
                data-section={entry.id}
                data-hidden={hidden.has(entry.id) ? 'true' : undefined}
                onClick={() => onSelect(entry.id)}
              >
                {label}
              </button>
            )}
          </li>
        );
      })}
    </ol>
  );
}
