// The toolbar's line spacing, text direction and vertical anchor lists: each shows the selected
// element's current value and writes the chosen one to all of its paragraphs or its text body.
import { useTranslate, type MessageKey } from '../../i18n';
import type { ElementCommand } from './commands';
import { readBodyFormat, readParagraphFormat } from './paragraphFormat';

type Direction = 'horz' | 'vert' | 'vert270';
type Anchor = 't' | 'ctr' | 'b';

const SPACINGS = [1, 1.15, 1.5, 2, 2.5, 3];
const DIRECTIONS: [Direction, MessageKey][] = [
  ['horz', 'ppt.ribbon.directionHorizontal'],
  ['vert', 'ppt.ribbon.directionVertical'],
  ['vert270', 'ppt.ribbon.directionRotated'],
];
const ANCHORS: [Anchor, MessageKey][] = [
  ['t', 'ppt.ribbon.alignTop'],
  ['ctr', 'ppt.ribbon.alignMiddle'],
  ['b', 'ppt.ribbon.alignBottom'],
];

interface Props {
  /** The selected element's XML ('' without one). */
  readonly xml: string;
  readonly enabled: boolean;
  readonly apply: (label: MessageKey, command: ElementCommand, needs: 'text') => void;
}

export function TextLayoutControls({ xml, enabled, apply }: Props) {
  const t = useTranslate();
  const paragraph = readParagraphFormat(xml);
  const body = readBodyFormat(xml);
  const list = (
    label: MessageKey,
    value: string | number | undefined,
    placeholder: string,
    options: readonly (readonly [string | number, string])[],
    command: (value: string) => ElementCommand,
  ) => (
    <select
      aria-label={t(label)}
      title={t(label)}
      disabled={!enabled}
      value={value ?? ''}
      onChange={(e) => apply(label, command(e.target.value), 'text')}
    >
      <option value="">{placeholder}</option>
      {options.map(([option, text]) => (
        <option key={option} value={option}>
          {text}
        </option>
      ))}
    </select>
  );
  const spacing = paragraph.lineSpacing;
  return (
    <>
      {list(
        'ppt.ribbon.lineSpacing',
        spacing,
        spacing !== undefined && !SPACINGS.includes(spacing) ? String(spacing) : '↕',
        SPACINGS.map((value) => [value, value.toFixed(value === 1.15 ? 2 : 1)] as const),
        (value) => ({ type: 'paragraphFormat', edit: { lineSpacing: Number(value) } }),
      )}
      {list(
        'ppt.ribbon.textDirection',
        body.direction,
        t('ppt.ribbon.textDirection'),
        DIRECTIONS.map(([value, label]) => [value, t(label)] as const),
        (value) => ({ type: 'bodyFormat', edit: { direction: value as Direction } }),
      )}
      {list(
        'ppt.ribbon.alignText',
        body.valign,
        t('ppt.ribbon.alignText'),
        ANCHORS.map(([value, label]) => [value, t(label)] as const),
        (value) => ({ type: 'bodyFormat', edit: { valign: value as Anchor } }),
      )}
    </>
  );
}
