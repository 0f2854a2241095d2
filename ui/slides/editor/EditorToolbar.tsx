// The formatting toolbar. It shows the format of the selection's first run and paragraph and
// applies what is chosen to the selected element; focus here keeps a text edit open.
import { useState, type ReactNode } from 'react';
import { useTranslate, type MessageKey } from '../../i18n';
import { findElementById } from '../elements';
import { RIBBON_ATTRIBUTE } from '../TextEditor';
import { elementAction, hasTextSelection, type Action } from './actions';
import { SHAPE_PRESETS } from './newElements';
import { readParagraphFormat } from './paragraphFormat';
import { readRunFormatAt } from './runRange';
import type { EditorSession } from './session';
import type { CaseChange } from './textCase';
import { Icon } from './icons';
import { TextLayoutControls } from './TextLayoutControls';

const FACES = [
  '微软雅黑',
  '黑体',
  '宋体',
  '楷体',
  '仿宋',
  '思源黑体',
  'Arial',
  'Calibri',
  'Helvetica',
  'Times New Roman',
  'Georgia',
  'Verdana',
  'Tahoma',
  'Courier New',
];
const SIZES = [8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96];
const CASES: [CaseChange, MessageKey][] = [
  ['upper', 'ppt.ribbon.caseUpper'],
  ['lower', 'ppt.ribbon.caseLower'],
  ['capitalize', 'ppt.ribbon.caseCapitalize'],
  ['sentence', 'ppt.ribbon.caseSentence'],
  ['toggle', 'ppt.ribbon.caseToggle'],
];
const shapeLabel = (preset: string) => `ppt.ribbon.shape${preset[0].toUpperCase()}${preset.slice(1)}` as MessageKey;

interface Props {
  readonly session: EditorSession;
  readonly actions: Record<string, Action>;
  readonly toggleSelectionPane: () => void;
  readonly selectionPane: boolean;
}

export function EditorToolbar({ session, actions, toggleSelectionPane, selectionPane }: Props) {
  const t = useTranslate();
  const [shapesOpen, setShapesOpen] = useState(false);
  const [table, setTable] = useState({ open: false, rows: 3, columns: 3 });
  const s = session.getState();
  const xml = s.selected !== null ? (findElementById(session.currentXml() ?? '', s.selected)?.xml ?? '') : '';
  const run = readRunFormatAt(xml, session.selectedTextRange);
  const paragraph = readParagraphFormat(xml);
  const text = hasTextSelection(session);
  const element = session.canEditElements && s.selected !== null;
  const button = (name: string, icon: ReactNode, pressed?: boolean) => {
    const a = actions[name];
    return (
      <button
        key={name}
        type="button"
        className="slide-editor__tool"
        title={t(a.label)}
        aria-label={t(a.label)}
        aria-pressed={pressed}
        disabled={!a.enabled}
        // The text being typed into keeps its focus and its chosen stretch.
        onMouseDown={(event) => event.preventDefault()}
        onClick={a.run}
      >
        {icon}
      </button>
    );
  };
  const apply = (
    label: MessageKey,
    command: Parameters<EditorSession['command']>[0],
    needs: 'none' | 'element' | 'text',
  ) => elementAction(session, label, command, needs).run();

  return (
    <div className="slide-editor__toolbar" role="toolbar" {...{ [RIBBON_ATTRIBUTE]: '' }}>
      {button('undo', '↶')}
      {button('redo', '↷')}
      <select
        aria-label={t('ppt.ribbon.typeface')}
        disabled={!text}
        value={run.typeface ?? ''}
        onChange={(e) =>
          apply('ppt.ribbon.typeface', { type: 'runFormat', edit: { typeface: e.target.value } }, 'text')
        }
      >
        <option value="">{t('ppt.ribbon.typeface')}</option>
        {FACES.map((face) => (
          <option key={face} value={face}>
            {face}
          </option>
        ))}
      </select>
      <select
        aria-label={t('ppt.ribbon.fontSize')}
        disabled={!text}
        value={run.size ?? ''}
        onChange={(e) =>
          apply('ppt.ribbon.fontSize', { type: 'runFormat', edit: { size: Number(e.target.value) } }, 'text')
        }
      >
        <option value="">{run.size && !SIZES.includes(run.size) ? run.size : '–'}</option>
        {SIZES.map((size) => (
          <option key={size} value={size}>
            {size}
          </option>
        ))}
      </select>
      {button('growFont', 'A⁺')}
      {button('shrinkFont', 'A⁻')}
      {button('bold', 'B', run.bold)}
      {button('italic', 'I', run.italic)}
      {button('underline', 'U', run.underline)}
      {button('strike', 'S', run.strike)}
      {button('shadow', 'A̲', run.shadow)}
      <label className="slide-editor__colour" title={t('ppt.ribbon.fontColor')}>
        <span aria-hidden="true">A</span>
        <input
          type="color"
          aria-label={t('ppt.ribbon.fontColor')}
          disabled={!text}
          value={`#${run.color ?? '000000'}`}
          onChange={(e) =>
            apply('ppt.ribbon.fontColor', { type: 'runFormat', edit: { color: e.target.value } }, 'text')
          }
        />
      </label>
      <label className="slide-editor__colour" title={t('ppt.ribbon.highlight')}>
        <span aria-hidden="true">▆</span>
        <input
          type="color"
          aria-label={t('ppt.ribbon.highlight')}
          disabled={!text}
          value={`#${run.highlight ?? 'FFFF00'}`}
          onChange={(e) =>
            apply('ppt.ribbon.highlight', { type: 'runFormat', edit: { highlight: e.target.value } }, 'text')
          }
        />
      </label>
      {button('noHighlight', <s aria-hidden="true">▆</s>)}
      {button('formatPainter', <Icon name="painter" />, !!s.painter)}
      {button('clearFormatting', '⌫')}
      <select
        aria-label={t('ppt.ribbon.changeCase')}
        disabled={!text}
        value=""
        onChange={(e) =>
          apply('ppt.ribbon.changeCase', { type: 'changeCase', change: e.target.value as CaseChange }, 'text')
        }
      >
        <option value="">Aa</option>
        {CASES.map(([change, label]) => (
          <option key={change} value={change}>
            {t(label)}
          </option>
        ))}
      </select>
      {button('alignLeft', <Icon name="alignLeft" />, paragraph.align === 'l')}
      {button('alignCenter', <Icon name="alignCenter" />, paragraph.align === 'ctr')}
      {button('alignRight', <Icon name="alignRight" />, paragraph.align === 'r')}
      {button('alignJustify', <Icon name="alignJustify" />, paragraph.align === 'just')}
      <TextLayoutControls xml={xml} enabled={text} apply={apply} />
      {button('bullets', '•', paragraph.bullet === 'char')}
      {button('numbering', '1.', paragraph.bullet === 'number')}
      {button('indentLess', '⇤')}
      {button('indentMore', '⇥')}
      <span className="slide-editor__sep" />
      {button('insertTextBox', '▭T')}
      {button('insertPicture', <Icon name="picture" />)}
      <div className="slide-editor__popup-anchor">
        <button
          type="button"
          className="slide-editor__tool"
          aria-haspopup="menu"
          aria-expanded={shapesOpen}
          disabled={!session.canEditElements}
          onClick={() => setShapesOpen(!shapesOpen)}
        >
          {t('ppt.ribbon.shapes')}
        </button>
        {shapesOpen && (
          <div className="slide-editor__menu-list" role="menu" aria-label={t('ppt.ribbon.shapes')}>
            {SHAPE_PRESETS.map((preset) => (
              <button
                key={preset}
                type="button"
                role="menuitem"
                onClick={() => {
                  setShapesOpen(false);
                  apply(shapeLabel(preset), { type: 'insertShape', preset }, 'none');
                }}
              >
                {t(shapeLabel(preset))}
              </button>
            ))}
          </div>
        )}
      </div>
      <div className="slide-editor__popup-anchor">
        <button
          type="button"
          className="slide-editor__tool"
          aria-expanded={table.open}
          disabled={!session.canEditElements}
          onClick={() => setTable({ ...table, open: !table.open })}
        >
          {t('ppt.ribbon.table')}
        </button>
        {table.open && (
          <div className="slide-editor__menu-list" role="group" aria-label={t('ppt.ribbon.table')}>
            <label>
              {t('ppt.ribbon.tableRows')}{' '}
              <input
                type="number"
                min={1}
                max={30}
                value={table.rows}
                onChange={(e) => setTable({ ...table, rows: Number(e.target.value) })}
              />
            </label>
            <label>
              {t('ppt.ribbon.tableColumns')}{' '}
              <input
                type="number"
                min={1}
                max={20}
                value={table.columns}
                onChange={(e) => setTable({ ...table, columns: Number(e.target.value) })}
              />
            </label>
            <button
              type="button"
              className="button button--primary"
              onClick={() => {
                setTable({ ...table, open: false });
                apply('ppt.ribbon.table', { type: 'insertTable', rows: table.rows, columns: table.columns }, 'none');
              }}
            >
              {t('common.confirm')}
            </button>
          </div>
        )}
      </div>
      <label className="slide-editor__colour" title={t('ppt.ribbon.shapeFill')}>
        <span aria-hidden="true">◧</span>
        <input
          type="color"
          aria-label={t('ppt.ribbon.shapeFill')}
          disabled={!element}
          onChange={(e) => apply('ppt.ribbon.shapeFill', { type: 'setShapeFill', colour: e.target.value }, 'element')}
        />
      </label>
      {button('noFill', <s aria-hidden="true">◧</s>)}
      <label className="slide-editor__colour" title={t('ppt.ribbon.shapeOutline')}>
        <span aria-hidden="true">▢</span>
        <input
          type="color"
          aria-label={t('ppt.ribbon.shapeOutline')}
          disabled={!element}
          onChange={(e) =>
            apply('ppt.ribbon.shapeOutline', { type: 'setShapeLine', colour: e.target.value }, 'element')
          }
        />
      </label>
      {button('noOutline', <s aria-hidden="true">▢</s>)}
      {button('find', <Icon name="find" />)}
      <button type="button" className="slide-editor__tool" aria-pressed={selectionPane} onClick={toggleSelectionPane}>
        {t('ppt.ribbon.selectionPane')}
      </button>
    </div>
  );
}
