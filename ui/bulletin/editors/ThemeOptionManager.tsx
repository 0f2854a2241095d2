// The template manager under the holiday and activity editors: add an option with its own
// slide, and edit, replace, restore, rename or delete the templates that every week choosing
// an option shares. One action at a time; its failure or its note shows under the buttons.
import { useRef, useState, type ReactNode } from 'react';
import { messageForFailure } from '../../api';
import { type MessageKey, useTranslate } from '../../i18n';
import { isCustomOptionKey } from '../record';
import type { BulletinEditing, ThemeOptionsAccess } from './context';
import { EditorActions, Hint, SelectField, type SelectOption } from './controls';
import './themeRotation.css';

type Kind = 'holiday' | 'activity';
type Mode = 'idle' | 'adding' | 'managing';

const MAX_NAME = 40;

/** Whether an option uses an edited template rather than its original. */
export function isModified(key: string, templates: ReadonlyMap<string, string> | null, ownBlob?: string): boolean {
  const entry = templates?.get(key);
  if (!entry) return false;
  return isCustomOptionKey(key) ? entry !== ownBlob : true;
}

/** The first failure of an add, in the order the form is checked; null when it may go ahead. */
export function addProblem(name: string, file: File | null): string | null {
  if (!name.trim()) return 'theme_title_required';
  if (!file || !/\.pptx?$/i.test(file.name)) return 'invalid_pptx';
  return null;
}

interface Props {
  readonly editing: BulletinEditing;
  readonly kind: Kind;
  readonly choices: readonly SelectOption[];
  readonly chosen: string;
  readonly field: 'holidayCelebration' | 'activitySelection';
  /** The editor's own "Edit slide" button, shown in the idle row. */
  readonly editSlideButton?: ReactNode;
}

export function ThemeOptionManager({ editing, kind, choices, chosen, field, editSlideButton }: Props) {
  const t = useTranslate();
  const access = editing.themeOptions as ThemeOptionsAccess;
  const [mode, setMode] = useState<Mode>('idle');
  const [name, setName] = useState('');
  const [file, setFile] = useState<File | null>(null);
  const [pick, setPick] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const replaceInput = useRef<HTMLInputElement>(null);

  const labelOf = (key: string) => choices.find((c) => c.value === key)?.label ?? key;
  const clear = () => {
    setName('');
    setFile(null);
    setError(null);
    setNote(null);
  };
  const run = async (action: () => Promise<string | null | void>) => {
    setBusy(true);
    setError(null);
    setNote(null);
    try {
      const done = await action();
      if (done) setNote(done);
    } catch (e) {
      setError(messageForFailure(e, 'update_failed', (key) => t(key as MessageKey)));
    } finally {
      setBusy(false);
    }
  };

  if (mode === 'idle') {
    return (
      <EditorActions>
        {editSlideButton}
        <button type="button" className="button" onClick={() => (clear(), setMode('adding'))}>
          {t('bulletin.themeOptionAdd')}
        </button>
        <button
          type="button"
          className="button"
          disabled={choices.length === 0}
          onClick={() => {
            clear();
            setPick(choices.some((c) => c.value === chosen) ? chosen : (choices[0]?.value ?? ''));
            setMode('managing');
          }}
        >
          {t('bulletin.themeOptionManage')}
        </button>
      </EditorActions>
    );
  }

  const messages = (
    <>
      {error && (
        <p className="error-text" role="alert">
          {error}
        </p>
      )}
      {note && <Hint>{note}</Hint>}
    </>
  );

  if (mode === 'adding') {
    const add = () =>
      run(async () => {
        const problem = addProblem(name, file);
        if (problem) throw new Error(problem);
        const key = await access.add(kind, name.trim(), file as File);
        clear();
        setMode('idle');
        editing.setField(field, key);
      });
    return (
      <div className="theme-options" data-testid="theme-option-add">
        <label className="field">
          <span className="field-label">{t('bulletin.themeOptionName')}</span>
          <input
            type="text"
            className="input"
            value={name}
            maxLength={MAX_NAME}
            placeholder={t(
              kind === 'holiday'
                ? 'bulletin.themeOptionNamePlaceholderHoliday'
                : 'bulletin.themeOptionNamePlaceholderActivity',
            )}
            onChange={(e) => setName(e.target.value)}
          />
        </label>
        <label className="field">
          <span className="field-label">{t('bulletin.themeOptionFile')}</span>
          <input type="file" accept=".pptx,.ppt" onChange={(e) => setFile(e.target.files?.[0] ?? null)} />
        </label>
        <EditorActions>
          <button type="button" className="button" disabled={busy} onClick={() => (clear(), setMode('idle'))}>
            {t('bulletin.themeOptionCancel')}
          </button>
          <button
            type="button"
            className="button button--primary"
            disabled={busy || !name.trim() || !file}
            onClick={() => void add()}
          >
            {t(busy ? 'bulletin.themeOptionSaving' : 'bulletin.themeOptionSave')}
          </button>
        </EditorActions>
        {messages}
      </div>
    );
  }

  const custom = isCustomOptionKey(pick);
  const modified = isModified(pick, access.templates, access.ownBlob(pick));
  const label = labelOf(pick);
  const replace = (chosenFile: File) =>
    run(async () => {
      await access.replace(kind, pick, label, chosenFile);
      return t('bulletin.themeOptionReplaced', { name: label });
    });
  return (
    <div className="theme-options" data-testid="theme-option-manage">
      <SelectField
        label={t('bulletin.themeOptionManagePick')}
        value={pick}
        options={choices}
        disabled={busy}
        testId="theme-option-pick"
        onChange={(value) => {
          setPick(value);
          setError(null);
          setNote(null);
        }}
      />
      <Hint>{t(modified ? 'bulletin.themeOptionStateModified' : 'bulletin.themeOptionStateOriginal')}</Hint>
      <EditorActions>
        <button
          type="button"
          className="button"
          disabled={busy}
          onClick={() =>
            void run(async () => ((await access.download(pick, label)) ? null : t('bulletin.themeOptionNoFile')))
          }
        >
          {t('bulletin.themeOptionDownload')}
        </button>
        <button type="button" className="button" disabled={busy} onClick={() => replaceInput.current?.click()}>
          {t(busy ? 'bulletin.themeOptionWorking' : 'bulletin.themeOptionReplace')}
        </button>
        <input
          ref={replaceInput}
          type="file"
          accept=".pptx,.ppt"
          hidden
          data-testid="theme-option-replace-file"
          onChange={(e) => {
            const picked = e.target.files?.[0];
            e.target.value = '';
            if (picked) void replace(picked);
          }}
        />
        {modified && (
          <button
            type="button"
            className="button"
            disabled={busy}
            onClick={() => {
              if (!window.confirm(t('bulletin.themeOptionRestoreConfirm', { name: label }))) return;
              void run(async () => {
                await access.restore(pick);
                return t('bulletin.themeOptionRestored', { name: label });
              });
            }}
          >
            {t('bulletin.themeOptionRestore')}
          </button>
        )}
        {custom && (
          <button
            type="button"
            className="button"
            disabled={busy}
            onClick={() => {
              const next = window.prompt(t('bulletin.themeOptionRenamePrompt'), label)?.trim();
              if (!next || next === label) return;
              void run(() => access.rename(pick, next.slice(0, MAX_NAME)));
            }}
          >
            {t('bulletin.themeOptionRename')}
          </button>
        )}
        {custom && (
          <button
            type="button"
            className="button button--danger"
            disabled={busy}
            onClick={() => {
              if (!window.confirm(t('bulletin.themeOptionDeleteConfirm', { name: label }))) return;
              void run(async () => {
                await access.remove(pick);
                if (chosen === pick) editing.setField(field, '');
                setPick(choices.find((c) => c.value !== pick)?.value ?? '');
              });
            }}
          >
            {t('bulletin.themeOptionDelete')}
          </button>
        )}
        <button type="button" className="button" disabled={busy} onClick={() => (clear(), setMode('idle'))}>
          {t('bulletin.themeOptionDone')}
        </button>
      </EditorActions>
      {messages}
    </div>
  );
}
