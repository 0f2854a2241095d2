// The paragraphs of one text box, drawn by the box's role: spacers, weekly-meeting rows, date
// rows and ordinary paragraphs, with every run in its own colour, size and typeface.
import type { CSSProperties, ReactNode } from 'react';
import { normaliseOverride, type ShapeTextOverride } from '../presentation';
import type { Paragraph, Run, ShapeLayer } from './model';
import {
  cssFontFamily,
  dateSplit,
  fontSizeCqw,
  isSeparator,
  paragraphText,
  weeklySplit,
  type ShapeRole,
} from './layout';
import { SPACER_ATTRIBUTE } from './editorText';

export interface TextScale {
  /** Auto-fit shrink factor. */
  readonly factor: number;
  /** Slide width in points. */
  readonly widthPt: number;
  readonly wrapNone?: boolean;
}

function cqw(points: number, scale: TextScale, factor = 1): string {
  return `${fontSizeCqw(points, factor, scale.widthPt).toFixed(4)}cqw`;
}

function largest(runs: readonly Run[]): number {
  return Math.max(14, ...runs.map((r) => r.fontSizePt ?? 0));
}

function decoration(run: Run): string | undefined {
  const lines = [run.underline && 'underline', run.strike && 'line-through'].filter(Boolean);
  return lines.length ? lines.join(' ') : undefined;
}

function RunSpan({ run, scale, factor }: { run: Run; scale: TextScale; factor: number }) {
  if (run.text === '\n') return <br />;
  const shift = run.baseline ? (run.fontSizePt ?? 18) * 0.67 : undefined;
  const style: CSSProperties = {
    color: run.color,
    backgroundColor: run.backgroundColor,
    fontWeight: run.bold ? 800 : 400,
    fontStyle: run.italic ? 'italic' : 'normal',
    fontFamily: cssFontFamily(run.fontFamily),
    ...(run.fontSizePt !== undefined && { fontSize: cqw(run.fontSizePt, scale, factor) }),
    textDecorationLine: decoration(run),
    textTransform: run.caps === 'all' ? 'uppercase' : undefined,
    fontVariantCaps: run.caps === 'small' ? 'small-caps' : undefined,
    letterSpacing: run.spacingPt ? cqw(run.spacingPt, scale, factor) : undefined,
    // Superscript and subscript: smaller, raised or lowered by the share the run names.
    ...(shift !== undefined && {
      fontSize: cqw(shift, scale, factor),
      verticalAlign: `${run.baseline}%`,
    }),
  };
  return <span style={style}>{run.text}</span>;
}

function runs(list: readonly Run[], scale: TextScale, factor: number): ReactNode {
  return list.map((run, i) => <RunSpan key={i} run={run} scale={scale} factor={factor} />);
}

/** The bullet or number of a paragraph, hanging in its indent when the indent is negative. */
function BulletMark({ paragraph, scale, factor }: { paragraph: Paragraph; scale: TextScale; factor: number }) {
  const bullet = paragraph.bullet;
  if (!bullet) return null;
  const hang = Math.max(0, -(paragraph.indentPt ?? 0));
  const style: CSSProperties = {
    color: bullet.color,
    fontSize: cqw(bullet.sizePt, scale, factor),
    fontFamily: bullet.fontFamily ? cssFontFamily(bullet.fontFamily) : undefined,
    display: 'inline-block',
    minWidth: hang ? cqw(hang, scale) : undefined,
    paddingRight: hang ? undefined : '0.4em',
    textIndent: 0,
  };
  return (
    <span className="slide-bullet" style={style} aria-hidden="true">
      {bullet.text}
    </span>
  );
}

function ParagraphBlock({ paragraph, role, scale }: { paragraph: Paragraph; role: ShapeRole; scale: TextScale }) {
  const spacing: CSSProperties = {
    marginTop: paragraph.spaceBeforePt ? cqw(paragraph.spaceBeforePt, scale) : undefined,
    marginBottom: paragraph.spaceAfterPt ? cqw(paragraph.spaceAfterPt, scale) : undefined,
  };
  if (paragraph.spacer) {
    return <div {...{ [SPACER_ATTRIBUTE]: '' }} style={{ height: cqw(paragraph.spacerHeightPt ?? 14, scale) }} />;
  }
  if (role === 'weekly') {
    const { left, right } = weeklySplit(paragraph.runs);
    const style = {
      ...spacing,
      fontSize: cqw(largest(paragraph.runs), scale),
      lineHeight: paragraph.lineSpacing !== 1 ? paragraph.lineSpacing : 1.15,
    };
    return (
      <div className="slide-row slide-row-weekly" style={style}>
        <span>{runs(left, scale, 1)}</span>
        <span>{runs(right, scale, 1)}</span>
      </div>
    );
  }
  const dated = role === 'date' ? dateSplit(paragraph.runs) : undefined;
  const factor = role === 'date' ? 1 : scale.factor;
  const style: CSSProperties = {
    ...spacing,
    paddingLeft: paragraph.marginLeftPt ? cqw(paragraph.marginLeftPt, scale) : undefined,
    textIndent: paragraph.indentPt ? cqw(paragraph.indentPt, scale) : undefined,
    textAlign: paragraph.align,
    fontSize: cqw(largest(paragraph.runs), scale, factor),
    lineHeight: paragraph.lineSpacing,
    whiteSpace:
      dated === 'preserve' ? 'pre' : scale.wrapNone || isSeparator(paragraphText(paragraph)) ? 'nowrap' : undefined,
  };
  if (dated && dated !== 'preserve') {
    return (
      <div className="slide-row" style={style}>
        <span>{runs(dated.left, scale, 1)}</span>
        <span>{runs(dated.right, scale, 1)}</span>
      </div>
    );
  }
  // An empty line still takes its height.
  const empty = paragraph.runs.every((r) => r.text === '');
  return (
    <div style={style}>
      {empty ? (
        <br />
      ) : (
        <>
          <BulletMark paragraph={paragraph} scale={scale} factor={factor} />
          {runs(paragraph.runs, scale, factor)}
        </>
      )}
    </div>
  );
}

export function SlideParagraphs(props: { paragraphs: readonly Paragraph[]; role: ShapeRole; scale: TextScale }) {
  return (
    <>
      {props.paragraphs.map((p, i) => (
        <ParagraphBlock key={i} paragraph={p} role={props.role} scale={props.scale} />
      ))}
    </>
  );
}

/**
 * The paragraphs a box draws with an override: one per line, styled like the box's first run
 * (black 14 pt without one), the override's own style winning, aligned like its first paragraph.
 */
export function overrideParagraphs(shape: ShapeLayer, override: ShapeTextOverride): Paragraph[] {
  const { text, fontFamily, fontSizePt, bold, italic } = normaliseOverride(override);
  const first = shape.paragraphs.find((p) => !p.spacer);
  const model = shape.paragraphs.find((p) => p.runs.length)?.runs[0] ?? {
    text: '',
    color: '#000000',
    bold: false,
    italic: false,
    fontSizePt: 14,
  };
  const run: Run = {
    ...model,
    ...(fontFamily !== undefined && { fontFamily }),
    ...(fontSizePt !== undefined && { fontSizePt }),
    ...(bold !== undefined && { bold }),
    ...(italic !== undefined && { italic }),
  };
  return text.split('\n').map((line) => ({
    runs: [{ ...run, text: line }],
    align: first?.align ?? 'left',
    lineSpacing: first?.lineSpacing ?? 1,
    spaceBeforePt: 0,
    spaceAfterPt: 0,
  }));
}
