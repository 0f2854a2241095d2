// Roster names edited as rows (stored as one text, one name per line) and roster people with
// an optional honorific. Rows commit when left, on Enter, on removal and when the editor closes.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslate } from '../../i18n';
import {
  HONORIFICS,
  MAX_ROSTER_NAMES,
  composePerson,
  joinNames,
  nameRows,
  parsePerson,
  sameNames,
  shownTitle,
  type ShownTitle,
} from './rosterNames';

interface NameListProps {
  readonly label: string;
  readonly value: string;
  readonly disabled: boolean;
  readonly onCommit: (text: string) => void;
  readonly testId?: string;
}

const composingKey = (event: KeyboardEvent) => event.nativeEvent.isComposing || event.keyCode === 229;

export function NameList({ label, value, disabled, onCommit, testId }: NameListProps) {
  const t = useTranslate();
  const [rows, setRows] = useState(() => nameRows(value));
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  const composing = useRef(false);
  const waiting = useRef(false);
  const stored = useRef(value);
  stored.current = value;
  const commitRef = useRef(onCommit);
  commitRef.current = onCommit;

  // An outside change replaces the rows unless it only differs in empty rows, which keeps a
  // row that is being typed into (or was just added) in place.
  useEffect(() => {
    if (!sameNames(rowsRef.current, value)) setRows(nameRows(value));
  }, [value]);

  const touched = useRef(false);
  const commit = (next: readonly string[] = rowsRef.current) => {
    const text = joinNames(next);
    if (touched.current && text !== stored.current) commitRef.current(text);
  };
  // Closing the editor commits what was typed (and nothing when only looked at).
  useEffect(() => () => commit(), []);

  const requestCommit = () => {
    if (composing.current) waiting.current = true;
    else commit();
  };

  const setRow = (index: number, text: string) => {
    touched.current = true;
    setRows((list) => list.map((r, i) => (i === index ? text : r)));
  };
  const remove = (index: number) => {
    touched.current = true;
    const next = rows.filter((_, i) => i !== index);
    setRows(next);
    commit(next);
  };

  return (
    <fieldset className="name-list" data-testid={testId}>
      <legend className="field-label">{label}</legend>
      {rows.map((row, index) => (
        <div className="name-list__row" key={index}>
          <input
            type="text"
            value={row}
            aria-label={t('bulletin.rosterNamePlaceholder', { n: index + 1 })}
            placeholder={t('bulletin.rosterNamePlaceholder', { n: index + 1 })}
            disabled={disabled}
            onChange={(event) => setRow(index, event.target.value)}
            onBlur={requestCommit}
            onCompositionStart={() => (composing.current = true)}
            onCompositionEnd={(event) => {
              composing.current = false;
              const text = event.currentTarget.value;
              rowsRef.current = rowsRef.current.map((r, i) => (i === index ? text : r));
              if (waiting.current) {
                waiting.current = false;
                commit();
              }
            }}
            onKeyDown={(event) => {
              if (event.key !== 'Enter' || composing.current || composingKey(event)) return;
              event.preventDefault();
              commit();
            }}
          />
          {!disabled && rows.length > 1 && (
            <button type="button" className="button button--quiet" onClick={() => remove(index)}>
              {t('bulletin.removeRosterName')}
            </button>
          )}
        </div>
      ))}
      {!disabled && rows.length < MAX_ROSTER_NAMES && (
        <button type="button" className="button button--quiet" onClick={() => setRows([...rows, ''])}>
          {t('bulletin.addRosterName')}
        </button>
      )}
    </fieldset>
  );
}

interface PersonFieldProps {
  readonly label: string;
  readonly value: string;
  readonly disabled: boolean;
  readonly onCommit: (text: string) => void;
  readonly testId?: string;
}

export function PersonField({ label, value, disabled, onCommit, testId }: PersonFieldProps) {
  const t = useTranslate();
  const person = parsePerson(value);
  const [name, setName] = useState(person.name);
  const composing = useRef(false);
  const waiting = useRef(false);
  const nameRef = useRef(name);
  nameRef.current = name;

  useEffect(() => {
    setName(parsePerson(value).name);
  }, [value]);

  const store = (title: ShownTitle) => {
    const next = composePerson(value, nameRef.current, title);
    if (next !== null) onCommit(next);
  };

  return (
    <fieldset className="person-field" data-testid={testId}>
      <legend className="field-label">{label}</legend>
      <input
        type="text"
        value={name}
        aria-label={`${label} · ${t('bulletin.rosterPersonNamePlaceholder')}`}
        placeholder={t('bulletin.rosterPersonNamePlaceholder')}
        disabled={disabled}
        onChange={(event) => setName(event.target.value)}
        onBlur={() => {
          if (composing.current) waiting.current = true;
          else store(shownTitle(person));
        }}
        onCompositionStart={() => (composing.current = true)}
        onCompositionEnd={(event) => {
          composing.current = false;
          nameRef.current = event.currentTarget.value;
          if (waiting.current) {
            waiting.current = false;
            store(shownTitle(person));
          }
        }}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || composing.current || composingKey(event)) return;
          event.preventDefault();
          event.currentTarget.blur();
        }}
      />
      <select
        aria-label={`${label} · ${t('bulletin.rosterPersonTitle')}`}
        value={shownTitle(person)}
        disabled={disabled || !name.trim()}
        onChange={(event) => store(event.target.value as ShownTitle)}
      >
        <option value="">{t('bulletin.rosterPersonTitleNone')}</option>
        {HONORIFICS.map((h) => (
          <option key={h} value={h}>
            {h}
          </option>
        ))}
      </select>
    </fieldset>
  );
}
