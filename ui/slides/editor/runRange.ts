// Run formatting of a stretch of an element's text. Offsets count the characters of the text
// box as the in-place editor shows it: the runs of its non-blank paragraphs, one character for
// each break between paragraphs. Runs the stretch cuts are split so only the stretch changes.
import { decodeEntities, escapeXml, findElement, findElements } from '../../presentation';
import { editRunProperties, readRunFormat, readRunProperties, type RunEdit, type RunFormatState } from './runFormat';

export interface TextRange {
  readonly start: number;
  readonly end: number;
}

interface TextRun {
  /** Position of the run in the element's XML. */
  readonly at: number;
  readonly end: number;
  readonly rPr?: string;
  readonly open: string;
  readonly text: string;
  /** Offsets of the run's text in the editor's text. */
  readonly from: number;
  readonly to: number;
}

const T = /(<a:t(?:\s[^>]*)?>)([\s\S]*?)<\/a:t>/;
const BARE_RPR = '<a:rPr lang="zh-CN"/>';

function textRuns(elementXml: string): TextRun[] {
  const result: TextRun[] = [];
  let base = 0;
  for (const p of findElements(elementXml, 'a:p')) {
    const runs = findElements(elementXml, 'a:r', p.start, p.end).map((r) => {
      const t = T.exec(r.text);
      return {
        r,
        rPr: findElement(r.text, 'a:rPr')?.text,
        open: t?.[1] ?? '<a:t>',
        text: decodeEntities(t?.[2] ?? ''),
      };
    });
    const line = runs.map((r) => r.text).join('');
    // Blank paragraphs are spacers, which the editor's text leaves out.
    if (line.trim() === '') continue;
    let offset = base;
    for (const { r, rPr, open, text } of runs) {
      result.push({ at: r.start, end: r.end, rPr, open, text, from: offset, to: offset + text.length });
      offset += text.length;
    }
    base += line.length + 1;
  }
  return result;
}

/** The run a caret stands in: the one containing it, else the one ending at it, else the last. */
function runAtCaret(runs: readonly TextRun[], caret: number): TextRun | undefined {
  return runs.find((r) => r.from <= caret && caret < r.to) ?? runs.find((r) => r.to === caret) ?? runs[runs.length - 1];
}

/** The runs a range formats, in order (a caret: its one run). */
function targetRuns(runs: readonly TextRun[], range: TextRange): TextRun[] {
  if (range.start === range.end) {
    const run = runAtCaret(runs, range.start);
    return run ? [run] : [];
  }
  return runs.filter((r) => r.from < range.end && range.start < r.to);
}

const runXml = (rPr: string | undefined, open: string, text: string) =>
  `<a:r>${rPr ?? ''}${open}${escapeXml(text)}</a:t></a:r>`;

/** The element with the edit applied to the stretch only, cut runs split before and after. */
export function applyRunEditInRange(elementXml: string, range: TextRange, edit: RunEdit): string {
  const start = Math.min(range.start, range.end);
  const end = Math.max(range.start, range.end);
  const targets = targetRuns(textRuns(elementXml), { start, end });
  let xml = elementXml;
  // From the last run back, so earlier positions stay valid.
  for (const run of [...targets].reverse()) {
    const cutFrom = start === end ? 0 : Math.max(0, start - run.from);
    const cutTo = start === end ? run.text.length : Math.min(run.text.length, end - run.from);
    const edited = editRunProperties(run.rPr ?? BARE_RPR, edit);
    const pieces = [
      cutFrom > 0 ? runXml(run.rPr, run.open, run.text.slice(0, cutFrom)) : '',
      runXml(edited, run.open, run.text.slice(cutFrom, cutTo)),
      cutTo < run.text.length ? runXml(run.rPr, run.open, run.text.slice(cutTo)) : '',
    ];
    xml = xml.slice(0, run.at) + pieces.join('') + xml.slice(run.end);
  }
  return xml;
}

/** The format the toolbar shows: that of the first run the range formats, else of the element. */
export function readRunFormatAt(elementXml: string, range?: TextRange | null): RunFormatState {
  if (!range) return readRunFormat(elementXml);
  const run = targetRuns(textRuns(elementXml), {
    start: Math.min(range.start, range.end),
    end: Math.max(range.start, range.end),
  })[0];
  return readRunProperties(run ? (run.rPr ?? BARE_RPR) : undefined);
}
