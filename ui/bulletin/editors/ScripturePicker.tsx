// The scripture step: book, chapter and verse range chosen from lists built from the book's
// real chapter and verse counts, so only existing passages can be picked.
import { useEffect, useState } from 'react';
import { useTranslate } from '../../i18n';
import type { BulletinEditing } from './context';
import { SelectField } from './controls';
import { chooseChapter, chooseEndVerse, chooseStartVerse, pickerModel } from './scriptureReference';
import { fetchScriptureSources, sourceLines, type ScriptureSources } from './scriptureSources';

export function ScripturePicker({ editing }: { readonly editing: BulletinEditing }) {
  const t = useTranslate();
  const { record, canManage } = editing;
  const book = record.scriptureBook;
  const reference = record.scriptureReference;
  const model = pickerModel(book, reference);
  const numbers = (list: readonly number[]) => list.map((n) => ({ value: String(n), label: String(n) }));
  const onlyLabel = (label: string) => [{ value: '', label }];
  const fromLabel = t('bulletin.scriptureStartVerse');
  const toLabel = t('bulletin.scriptureEndVerse');

  return (
    <div className="editor">
      <SelectField
        label={t('bulletin.scriptureBook')}
        testId="scripture-book"
        value={book}
        disabled={!canManage}
        options={[
          { value: '', label: t('bulletin.scriptureBookPlaceholder') },
          ...model.books.map((name) => ({ value: name, label: name })),
        ]}
        onChange={(value) => {
          if (value === book) return;
          editing.setField('scriptureBook', value);
          editing.setField('scriptureReference', '');
        }}
      />
      <SelectField
        label={t('bulletin.scriptureChapter')}
        testId="scripture-chapter"
        value={model.range ? String(model.range.chapter) : ''}
        disabled={!canManage || model.chapterDisabled}
        options={[{ value: '', label: t('bulletin.scriptureChapterPlaceholder') }, ...numbers(model.chapters)]}
        onChange={(value) => editing.setField('scriptureReference', chooseChapter(value ? Number(value) : null))}
      />
      <div className="field-row">
        <SelectField
          label={fromLabel}
          testId="scripture-from"
          value={model.range ? String(model.range.start) : ''}
          disabled={!canManage || model.versesDisabled}
          options={model.versesDisabled ? onlyLabel(fromLabel) : numbers(model.fromVerses)}
          onChange={(value) => editing.setField('scriptureReference', chooseStartVerse(book, reference, Number(value)))}
        />
        <SelectField
          label={toLabel}
          testId="scripture-to"
          value={model.range ? String(model.range.end) : ''}
          disabled={!canManage || model.versesDisabled}
          options={model.versesDisabled ? onlyLabel(toLabel) : numbers(model.toVerses)}
          onChange={(value) => editing.setField('scriptureReference', chooseEndVerse(book, reference, Number(value)))}
        />
      </div>
      <SourceNote />
    </div>
  );
}

/** Which Bible each reading slide's text comes from, or that a language has none. */
function SourceNote() {
  const t = useTranslate();
  const [sources, setSources] = useState<ScriptureSources | null>(null);
  useEffect(() => {
    let current = true;
    void fetchScriptureSources().then((answer) => current && setSources(answer));
    return () => {
      current = false;
    };
  }, []);
  if (!sources) return null;
  return (
    <div className="scripture-sources" data-testid="scripture-sources">
      {sourceLines(sources).map((line) => (
        <p key={line.key} className={line.warning ? 'editor-hint editor-hint--warning' : 'editor-hint'}>
          {t(line.key, { name: line.name ?? '' })}
        </p>
      ))}
    </div>
  );
}
