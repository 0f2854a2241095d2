// Text fitting with the template's measured boxes: plain text and numbers only. The constants
// were measured on the church's template; the estimates are deliberately coarse (no font
// metrics) and err towards smaller type so text never runs out of its box.

// --- scripture pages (slides 5 and 6) ---------------------------------------------------------

const BOX_WIDTH = 703.25;
const INNER_MARGIN = 7.2;
const USABLE_WIDTH = BOX_WIDTH - 2 * INNER_MARGIN; // 688.85
const USABLE_CHINESE_HEIGHT = Math.min(422.98 - 2 * INNER_MARGIN, 391.426);
const USABLE_ENGLISH_HEIGHT = 395.72 - 2 * INNER_MARGIN; // 381.32

export const CHINESE_SIZES = { min: 24, max: 42, blank: 42, deckDefault: 33 } as const;
export const ENGLISH_SIZES = { min: 18, max: 30, blank: 25, deckDefault: 25 } as const;

export function chineseCharsPerLine(size: number): number {
  return Math.max(8, Math.floor(USABLE_WIDTH / (Math.max(8, size) * 0.98)));
}

export function englishCharsPerLine(size: number): number {
  return Math.max(28, Math.floor(USABLE_WIDTH / (Math.max(8, size) * 0.46)));
}

const VERSE_NUMBER = /(?<=^|\s)\d+(?=\s)/g;

function breakAt(rest: string, limit: number, english: boolean): number {
  if (english) {
    let best = -1;
    for (const m of rest.matchAll(VERSE_NUMBER)) {
      if (m.index >= limit) break;
      if (m.index >= 0.7 * limit && m.index > 0) best = m.index;
    }
    if (best > 0) return best;
  }
  const space = rest.lastIndexOf(' ', limit - 1);
  return space >= Math.floor(0.55 * limit) && space > 0 ? space : limit;
}

function cutLines(text: string, limit: number, english: boolean): string[] {
  const lines: string[] = [];
  let rest = text;
  while (rest) {
    if (rest.length <= limit) {
      lines.push(rest);
      break;
    }
    let at = breakAt(rest, limit, english);
    let piece = rest.slice(0, at).trim();
    if (!piece) piece = rest.slice(0, (at = limit));
    lines.push(piece);
    rest = rest.slice(at).trim();
  }
  return lines;
}

/** Pulls text up from the next line into lines that came out short. */
function fillShortLines(lines: string[], limit: number): void {
  const short = Math.max(4, Math.ceil(0.72 * limit));
  for (let i = 0; i < lines.length - 1; i++) {
    while (i + 1 < lines.length && lines[i].length < short) {
      const next = lines[i + 1];
      if (!next) {
        lines.splice(i + 1, 1);
        continue;
      }
      const room = limit - lines[i].length;
      if (room <= 0) break;
      const spaced = lines[i].endsWith(' ') || next.startsWith(' ');
      let k = Math.min(room + (spaced ? 0 : 1), next.length);
      if (k < next.length) {
        const space = next.lastIndexOf(' ', k);
        if (space > 0) k = space;
      }
      const taken = next.slice(0, k).trim();
      if (taken) {
        lines[i] = `${lines[i]} ${taken}`;
        lines[i + 1] = next.slice(k).trim();
      } else {
        const word = next.trim().split(/\s+/)[0];
        if (`${lines[i]} ${word}`.length > Math.ceil(1.1 * limit)) break;
        lines[i] = `${lines[i]} ${word}`;
        lines[i + 1] = next.trim().slice(word.length).trim();
      }
      if (!lines[i + 1]) lines.splice(i + 1, 1);
    }
  }
  const tail = Math.max(2, Math.ceil(0.2 * limit));
  while (lines.length >= 2 && lines[lines.length - 1].length < tail) {
    const last = lines.pop()!;
    lines[lines.length - 1] = `${lines[lines.length - 1]} ${last}`;
  }
}

/** Estimated number of lines of a text at `limit` characters per line. */
export function estimateLines(text: string, limit: number, english: boolean): number {
  const clean = text.replace(/\s+/g, ' ').trim();
  if (!clean) return 0;
  const lines = cutLines(clean, limit, english);
  fillShortLines(lines, limit);
  return lines.length;
}

/** Largest size in steps of 0.5 between min and max at which the text fits; min when none. */
function largestFittingSize(min: number, max: number, fits: (size: number) => boolean): number {
  let low = min;
  let high = max;
  let best = min;
  while (low <= high) {
    const mid = Math.round((low + high) / 2 / 0.5) * 0.5;
    if (fits(mid)) {
      best = mid;
      low = mid + 0.5;
    } else high = mid - 0.5;
  }
  return best;
}

export function chinesePageSize(page: string): number {
  if (!page.trim()) return CHINESE_SIZES.blank;
  return largestFittingSize(
    CHINESE_SIZES.min,
    CHINESE_SIZES.max,
    (s) => estimateLines(page, chineseCharsPerLine(s), false) * s <= USABLE_CHINESE_HEIGHT - 2,
  );
}

/** A page given as one text is split at verse numbers; text before the first number is dropped. */
export function englishPageLines(page: string | readonly string[]): string[] {
  if (typeof page !== 'string') return [...page];
  const first = /(?:^|\s)(\d+)\s/.exec(page);
  if (!first) return [];
  const from = first.index + first[0].indexOf(first[1]);
  return page.slice(from).split(/\s(?=\d+\s)/);
}

export function englishPageSize(page: string | readonly string[]): number {
  const text = englishPageLines(page)
    .map((line) => line.trim())
    .join(' ')
    .trim();
  if (!text) return ENGLISH_SIZES.blank;
  return largestFittingSize(
    ENGLISH_SIZES.min,
    ENGLISH_SIZES.max,
    (s) => estimateLines(text, englishCharsPerLine(s), true) * s <= USABLE_ENGLISH_HEIGHT - 2,
  );
}

/** One size for every Chinese page: the smallest page size. */
export function chineseDeckSize(pages: readonly string[]): number {
  const sizes = pages.filter((p) => p.trim()).map(chinesePageSize);
  return sizes.length ? Math.min(...sizes) : CHINESE_SIZES.deckDefault;
}

export function englishDeckSize(pages: readonly (string | readonly string[])[]): number {
  const sizes = pages.filter((p) => englishPageLines(p).some((l) => l.trim())).map(englishPageSize);
  return sizes.length ? Math.min(...sizes) : ENGLISH_SIZES.deckDefault;
}

// --- verse of the week (slide 35) ---------------------------------------------------------------

const VERSE_TOKEN = /[A-Za-z0-9'’\-.,;:!?()]+|\s+|[\s\S]/gu;

function isWide(code: number): boolean {
  return (
    (code >= 0x2e80 && code <= 0x9fff) ||
    (code >= 0xac00 && code <= 0xd7af) ||
    (code >= 0xf900 && code <= 0xfaff) ||
    (code >= 0xfe30 && code <= 0xfe4f) ||
    (code >= 0xff00 && code <= 0xffef) ||
    code >= 0x20000
  );
}

function verseEms(text: string): number {
  let ems = 0;
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    if (/\s/.test(ch)) ems += 0.3;
    else if (isWide(code)) ems += 1;
    else if (/[A-Z0-9@%&]/.test(ch)) ems += 0.66;
    else ems += 0.55;
  }
  return ems;
}

/** Lines one text line takes at a size and width (points), wrapping between tokens. */
export function wrappedLines(line: string, size: number, width: number): number {
  if (!line.trim()) return 1;
  let lines = 1;
  let used = 0;
  for (const [token] of line.matchAll(VERSE_TOKEN)) {
    const w = verseEms(token) * size;
    const space = /^\s/.test(token);
    if (used + w <= width) used += w;
    else if (space) continue;
    else if (w > width) {
      lines += Math.ceil((used + w) / width) - 1;
      used = (used + w) % width;
    } else {
      lines++;
      used = w;
    }
  }
  return lines;
}

export const VERSE_MIN_SIZE = 16;

/** The verse size: from the current size down to 17 the first that fits, else 16. */
export function verseFitSize(text: string, currentSize: number, boxWidth: number, boxHeight: number): number {
  const lines = text.split('\n');
  for (let s = currentSize; s >= VERSE_MIN_SIZE + 1; s--) {
    const count = lines.reduce((sum, line) => sum + wrappedLines(line, s, 0.92 * boxWidth), 0);
    if (count * s * 1.2 <= 0.92 * boxHeight) return s;
  }
  return VERSE_MIN_SIZE;
}

// --- birthday names (slide 24) ------------------------------------------------------------------

export const EMU_PER_POINT = 12700;
const NAME_INSET = 40000;
export const NAME_MIN_SIZE = 1600;

function isCjk(ch: string): boolean {
  const code = ch.codePointAt(0)!;
  return (code >= 0x2e80 && code <= 0x9fff) || (code >= 0xf900 && code <= 0xfaff) || (code >= 0xff00 && code <= 0xffef);
}

function nameEms(text: string): number {
  let ems = 0;
  for (const ch of text) ems += isCjk(ch) ? 1 : /\s/.test(ch) ? 0.45 : 0.7;
  return Math.max(1, ems);
}

/** Width of a name line in EMU at a size in hundredths of a point. */
export function nameLineWidth(text: string, size: number): number {
  return (nameEms(text) * size * EMU_PER_POINT) / 100;
}

export function nameLineHeight(size: number): number {
  return Math.ceil((size / 100) * EMU_PER_POINT * 1.2);
}

/** Breaks between Latin and CJK writing and before a parenthesised part. */
function nameSegments(name: string): string[] {
  const marked = name
    .replace(/([A-Za-z.'’)])(?=[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef])/g, '$1\n')
    .replace(/([\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef])(?=[A-Za-z('])/g, '$1\n')
    .replace(/(\S)(?=\()/g, '$1\n');
  return marked
    .split('\n')
    .map((l) => l.trim())
    .filter(Boolean);
}

function wrapWords(line: string, size: number, width: number): string[] {
  if (nameLineWidth(line, size) <= width) return [line];
  const out: string[] = [];
  let current = '';
  for (const word of line.split(/\s+/)) {
    const joined = current ? `${current} ${word}` : word;
    if (current && nameLineWidth(joined, size) > width) {
      out.push(current);
      current = word;
    } else current = joined;
  }
  if (current) out.push(current);
  return out;
}

export function nameLines(name: string, size: number, cellWidth: number): string[] {
  const width = cellWidth - 2 * NAME_INSET;
  return nameSegments(name).flatMap((line) => wrapWords(line, size, width));
}

export function nameFits(name: string, size: number, cellWidth: number, cellHeight: number): boolean {
  const width = cellWidth - 2 * NAME_INSET;
  const lines = nameLines(name, size, cellWidth);
  return (
    lines.length * nameLineHeight(size) + NAME_INSET <= cellHeight &&
    lines.every((line) => nameLineWidth(line, size) <= width)
  );
}

/** The name's size: from the start size down in steps of 50 while it does not fit, to 1600. */
export function nameSize(name: string, startSize: number, cellWidth: number, cellHeight: number): number {
  let size = startSize;
  while (size > NAME_MIN_SIZE && !nameFits(name, size, cellWidth, cellHeight)) size -= 50;
  return size;
}
