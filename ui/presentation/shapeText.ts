// Text shapes of a slide (`p:sp` with `p:txBody` and its own offset and extent), addressed by
// their text-shape index, and the two ways an edited text is written back into one.
import { decodeEntities, escapeXml, findElement, findElements, splice, type Found } from './xml';

export interface ShapeTextStyle {
  readonly fontFamily?: string;
  readonly fontSizePt?: number;
  readonly bold?: boolean;
  readonly italic?: boolean;
}

export interface ShapeTextRecord extends ShapeTextStyle {
  readonly text?: string;
}

export type ShapeTextOverride = string | ShapeTextRecord;

export interface NormalisedOverride extends ShapeTextStyle {
  readonly text: string;
}

export function normaliseOverride(override: ShapeTextOverride | undefined, fallback = ''): NormalisedOverride {
  if (override === undefined || override === null) return { text: fallback };
  if (typeof override === 'string') return { text: override };
  const { text, fontFamily, fontSizePt, bold, italic } = override;
  return { text: text ?? fallback, fontFamily, fontSizePt, bold, italic };
}

export function overridesEqual(a: ShapeTextOverride | undefined, b: ShapeTextOverride | undefined): boolean {
  const x = normaliseOverride(a);
  const y = normaliseOverride(b);
  return (
    x.text === y.text &&
    (x.fontFamily ?? '') === (y.fontFamily ?? '') &&
    (x.fontSizePt ?? 0) === (y.fontSizePt ?? 0) &&
    (x.bold ?? false) === (y.bold ?? false) &&
    (x.italic ?? false) === (y.italic ?? false)
  );
}

export function overrideHasStyle(override: ShapeTextOverride | undefined): boolean {
  if (!override || typeof override === 'string') return false;
  return (
    override.fontFamily !== undefined ||
    override.fontSizePt !== undefined ||
    override.bold !== undefined ||
    override.italic !== undefined
  );
}

/** A rendered paragraph as the slide model reader produces it. */
export interface RenderedParagraph {
  readonly spacer?: boolean;
  readonly runs: readonly {
    readonly text: string;
    readonly fontFamily?: string;
    readonly fontSizePt?: number;
    readonly bold?: boolean;
    readonly italic?: boolean;
  }[];
}

/** Builds an override from a rendered text box. */
export function overrideFromParagraphs(paragraphs: readonly RenderedParagraph[]): NormalisedOverride {
  const real = paragraphs.filter((p) => !p.spacer);
  const text = real.map((p) => p.runs.map((r) => r.text).join('')).join('\n');
  const first = real.find((p) => p.runs.length)?.runs[0];
  if (!first) return { text };
  return { text, fontFamily: first.fontFamily, fontSizePt: first.fontSizePt, bold: first.bold, italic: first.italic };
}

/** The text shapes in document order, group members included. */
export function findTextShapes(xml: string): Found[] {
  return findElements(xml, 'p:sp').filter((sp) => {
    if (!/<p:txBody(?=[\s>])/.test(sp.text)) return false;
    const spPr = findElement(sp.text, 'p:spPr');
    return !!spPr && /<a:off(?=[\s/>])/.test(spPr.text) && /<a:ext(?=[\s/>])/.test(spPr.text);
  });
}

const DEFAULT_RPR = '<a:rPr lang="zh-CN"/>';

interface Run {
  rPr: string;
  text: string;
}

interface Paragraph {
  pPr: string;
  endParaRPr: string;
  runs: Run[];
  /** Entity-decoded concatenation of every `a:t` of the paragraph. */
  text: string;
  raw: string;
}

function element(xml: string, qname: string): string | undefined {
  return findElement(xml, qname)?.text;
}

function parseParagraph(raw: string): Paragraph {
  const runs = findElements(raw, 'a:r').map((r) => ({
    rPr: element(r.text, 'a:rPr') ?? '',
    text: decodeEntities(/<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>/.exec(r.text)?.[1] ?? ''),
  }));
  const text = [...raw.matchAll(/<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>/g)].map((m) => decodeEntities(m[1])).join('');
  return {
    pPr: element(raw, 'a:pPr') ?? '<a:pPr/>',
    endParaRPr: element(raw, 'a:endParaRPr') ?? '<a:endParaRPr/>',
    runs,
    text,
    raw,
  };
}

function isBlank(text: string): boolean {
  return text.trim() === '';
}

function runXml(rPr: string, text: string): string {
  let t: string;
  if (text === '') t = '<a:t xml:space="preserve"></a:t>';
  else if (/^\s|\s$/.test(text)) t = `<a:t xml:space="preserve">${escapeXml(text)}</a:t>`;
  else t = `<a:t>${escapeXml(text)}</a:t>`;
  return `<a:r>${rPr}${t}</a:r>`;
}

function paragraphXml(pPr: string, runs: readonly Run[], endParaRPr: string): string {
  return `<a:p>${pPr}${runs.map((r) => runXml(r.rPr, r.text)).join('')}${endParaRPr}</a:p>`;
}

/** Re-cuts a paragraph's runs for a new line, keeping the formatting of unchanged text. */
export function recutRuns(runs: readonly Run[], line: string, defaultRPr: string): Run[] {
  if (!runs.length) return [{ rPr: defaultRPr, text: line }];
  if (line === '') return [{ rPr: runs[0].rPr, text: '' }];
  const oldChars: string[] = [];
  const owner: number[] = [];
  runs.forEach((run, index) => {
    for (const ch of run.text) {
      oldChars.push(ch);
      owner.push(index);
    }
  });
  const newChars = Array.from(line);
  let p = 0;
  while (p < oldChars.length && p < newChars.length && oldChars[p] === newChars[p]) p++;
  let q = 0;
  while (
    q < oldChars.length - p &&
    q < newChars.length - p &&
    oldChars[oldChars.length - 1 - q] === newChars[newChars.length - 1 - q]
  )
    q++;
  const insertRun = p > 0 ? owner[p - 1] : q > 0 ? owner[oldChars.length - q] : 0;
  const result: Run[] = [];
  let lastRun = -1;
  newChars.forEach((ch, i) => {
    let run: number;
    if (i < p) run = owner[i];
    else if (i >= newChars.length - q) run = owner[oldChars.length - (newChars.length - i)];
    else run = insertRun;
    if (run === lastRun) result[result.length - 1].text += ch;
    else result.push({ rPr: runs[run].rPr, text: ch });
    lastRun = run;
  });
  return result;
}

function mergeText(body: string, newText: string): string {
  const text = newText.replace(/\r\n/g, '\n');
  const paragraphs = findElements(body, 'a:p').map((p) => parseParagraph(p.text));
  const current = paragraphs
    .map((p) => p.text)
    .filter((t) => !isBlank(t))
    .join('\n');
  if (current === text) return body;
  const bodyPr = element(body, 'a:bodyPr') ?? '<a:bodyPr/>';
  const lstStyle = element(body, 'a:lstStyle') ?? '<a:lstStyle/>';
  const firstRun = paragraphs.find((p) => p.runs.length)?.runs[0];
  const defaultRPr = firstRun?.rPr || DEFAULT_RPR;
  const defaultPPr = element(body, 'a:pPr') ?? '<a:pPr/>';
  const lines = text.split('\n');
  const out: string[] = [];
  if (paragraphs.length && paragraphs.every((p) => isBlank(p.text)) && !isBlank(text)) {
    const first = paragraphs[0];
    const rPr = first.runs[0]?.rPr || defaultRPr;
    for (const line of lines) out.push(paragraphXml(first.pPr, [{ rPr, text: line }], first.endParaRPr));
  } else {
    let next = 0;
    for (const p of paragraphs) {
      if (isBlank(p.text)) {
        out.push(p.raw);
        continue;
      }
      const line = next < lines.length ? lines[next] : '';
      next++;
      if (line === p.text) out.push(p.raw);
      else
        out.push(
          paragraphXml(
            p.pPr,
            recutRuns(
              p.runs.map((r) => ({ rPr: r.rPr || DEFAULT_RPR, text: r.text })),
              line,
              defaultRPr,
            ),
            p.endParaRPr,
          ),
        );
    }
    for (; next < lines.length; next++) {
      out.push(paragraphXml(defaultPPr, [{ rPr: defaultRPr, text: lines[next] }], '<a:endParaRPr/>'));
    }
    if (!out.length) out.push(`<a:p>${defaultPPr}<a:endParaRPr/></a:p>`);
  }
  return `<p:txBody>${bodyPr}${lstStyle}${out.join('')}</p:txBody>`;
}

function styledRunProperties(rPr: string, style: ShapeTextStyle): string {
  let tag = /^<a:rPr(?=[\s/>])[^>]*>/.exec(rPr)?.[0] ?? '<a:rPr>';
  let inner = rPr.slice(tag.length).replace(/<\/a:rPr>$/, '');
  const selfClosing = tag.endsWith('/>');
  const setFlag = (name: string, on: boolean | undefined) => {
    if (on === undefined) return;
    const re = new RegExp(`\\s${name}="[^"]*"`);
    if (re.test(tag)) tag = on ? tag.replace(re, ` ${name}="1"`) : tag.replace(re, '');
    else if (on) tag = tag.replace('<a:rPr', `<a:rPr ${name}="1"`);
  };
  if (style.fontSizePt !== undefined && Number.isFinite(style.fontSizePt) && style.fontSizePt > 0) {
    const sz = `sz="${Math.round(style.fontSizePt * 100)}"`;
    tag = /\ssz="[^"]*"/.test(tag) ? tag.replace(/\ssz="[^"]*"/, ` ${sz}`) : tag.replace('<a:rPr', `<a:rPr ${sz}`);
  }
  setFlag('b', style.bold);
  setFlag('i', style.italic);
  const family = style.fontFamily?.trim();
  let result: string;
  if (family) {
    const face = escapeXml(family);
    inner = inner.replace(/<a:(latin|ea|cs)\b[^>]*?(?:\/>|>[\s\S]*?<\/a:\1>)/g, '');
    inner += `<a:latin typeface="${face}"/><a:ea typeface="${face}"/><a:cs typeface="${face}"/>`;
    result = `${selfClosing ? tag.replace(/\s*\/>$/, '>') : tag}${inner}</a:rPr>`;
  } else {
    result = selfClosing ? tag : `${tag}${inner}</a:rPr>`;
  }
  return result.replace(/\s{2,}/g, ' ');
}

function styledRebuild(body: string, override: NormalisedOverride): string {
  const lines = override.text.replace(/\r\n/g, '\n').split('\n');
  const bodyPr = element(body, 'a:bodyPr') ?? '<a:bodyPr/>';
  const firstRPr = findElements(body, 'a:r').map((r) => element(r.text, 'a:rPr'))[0] || DEFAULT_RPR;
  const pPr = element(body, 'a:pPr') ?? '';
  const rPr = styledRunProperties(firstRPr, override);
  const paragraphs = lines.map((line) => {
    const t = line === '' ? '<a:t xml:space="preserve"> </a:t>' : `<a:t>${escapeXml(line)}</a:t>`;
    return `<a:p>${pPr}<a:r>${rPr}${t}</a:r></a:p>`;
  });
  return `<p:txBody>${bodyPr}<a:lstStyle/>${paragraphs.join('')}</p:txBody>`;
}

/** Writes an override into the text shape at `shapeIndex`; a missing shape leaves the slide. */
export function applyShapeTextOverride(xml: string, shapeIndex: number, override: ShapeTextOverride): string {
  const shape = findTextShapes(xml)[shapeIndex];
  if (!shape) return xml;
  const body = findElement(shape.text, 'p:txBody');
  if (!body) return xml;
  const normalised = normaliseOverride(override);
  const rebuilt = overrideHasStyle(override)
    ? styledRebuild(body.text, normalised)
    : mergeText(body.text, normalised.text);
  if (rebuilt === body.text) return xml;
  return splice(xml, shape, splice(shape.text, body, rebuilt));
}
