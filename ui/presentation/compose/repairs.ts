// Layout details of the template that the fillers put right every time they touch a slide:
// boxes that would wrap or clip the filled text, headings placed above the slide, runs of
// padding spaces. Each repair recognises its slide by wording and edits only those shapes.
import { editShapes, firstExtent, firstOffset, lift, setFirstOffset, shapeText } from './shapes';

type ShapeEdit = (shape: string, text: string) => string | undefined;

function editSp(xml: string, edit: ShapeEdit): string {
  return editShapes(xml, (shape) => edit(shape.text, shapeText(shape.text)), ['p:sp']);
}

const has = (text: string, ...words: string[]) => words.every((w) => text.includes(w));

/** Rewrites the content of every `a:t` element of a shape. */
function mapTexts(shape: string, map: (text: string) => string): string {
  return shape.replace(
    /(<a:t(?:\s[^>]*)?>)([\s\S]*?)(<\/a:t>)/g,
    (_, open: string, text: string, close: string) => open + map(text) + close,
  );
}

const setBodyPr = (shape: string, change: (tag: string) => string) => shape.replace(/<a:bodyPr\b[^>]*>/, change);

function wrapNone(tag: string): string {
  return /\swrap="[^"]*"/.test(tag)
    ? tag.replace(/\swrap="[^"]*"/, ' wrap="none"')
    : tag.replace(/<a:bodyPr/, '<a:bodyPr wrap="none"');
}

function repairOffering(xml: string): string {
  return editSp(xml, (shape, text) => {
    if (has(text, 'Church Tithes and Offering Report', '奉獻')) {
      return setBodyPr(shape, (tag) => tag.replace('wrap="square"', 'wrap="none"')).replace(
        /(<a:off\b[^>]*>\s*<a:ext\b[^>]*cx="9144000"[^>]*cy=)"\d+"/,
        '$1"980000"',
      );
    }
    if (!has(text, '十一奉獻', '其他奉獻')) return undefined;
    let out = setBodyPr(shape, wrapNone).replace(/(<a:pPr\b[^>]*\s)algn="l"/g, '$1algn="ctr"');
    out = mapTexts(out, (t) => {
      if (/^\s{2,}$/.test(t)) return ' ';
      if (/^\$[\d,]+\.\d{2} $/.test(t)) return t.slice(0, -1);
      if (/^\((Tithes|Other|Total)\):\s*$/.test(t)) return `${t.trim()}  `;
      return t;
    });
    // The colon run that follows "上週奉獻" needs one space before the date.
    return out.replace(
      /(<a:t(?:\s[^>]*)?>上週奉獻<\/a:t><\/a:r>\s*<a:r>(?:<a:rPr\b[^>]*\/>|<a:rPr\b[^>]*>[\s\S]*?<\/a:rPr>)?<a:t(?:\s[^>]*)?>):(<\/a:t>)/,
      '$1: $2',
    );
  });
}

function repairMeetings(xml: string): string {
  return editSp(xml, (shape, text) => {
    if (!text.includes('週二') || !['晚上', '半夜', '本週暫停'].some((w) => text.includes(w))) return undefined;
    const out = setBodyPr(shape, (tag) => wrapNone(tag).replace(/\s(lIns|rIns)="[^"]*"/g, ' $1="45700"'));
    return mapTexts(out, (t) =>
      /^\s{11,}$/.test(t) ? ' '.repeat(10) : t.replace(/聚會 {8,}/g, `聚會${' '.repeat(8)}`),
    );
  });
}

function liftWhere(xml: string, match: (text: string) => boolean): { xml: string; lifted: number[] } {
  const lifted: number[] = [];
  const out = editSp(xml, (shape, text) => {
    if (!match(text)) return undefined;
    if ((firstOffset(shape)?.y ?? 0) < 0) lifted.push(firstExtent(shape)?.cy ?? 0);
    return lift(shape);
  });
  return { xml: out, lifted };
}

function repairTestimony(xml: string): string {
  const { xml: out, lifted } = liftWhere(xml, (t) => has(t, '下主日', '見證分享'));
  if (!lifted.length) return out;
  const below = lifted[lifted.length - 1];
  return editSp(out, (shape, text) => {
    if (!text.includes('是見證') && !text.includes('讓我們一起來')) return undefined;
    const y = firstOffset(shape)?.y ?? 0;
    return y < below ? setFirstOffset(shape, { y: below }) : undefined;
  });
}

const FULL_SLIDE_HEIGHT = 5143500;

function repairDoxology(xml: string): string {
  return editSp(xml, (shape, text) => {
    if (!text.includes('三一頌') && !text.includes('DOXOLOGY')) return undefined;
    return shape.replace(
      /(<a:off x="0" y="0"\/>\s*<a:ext cx="9144000" cy=)"(\d+)"/,
      (whole, head: string, cy: string) => (Number(cy) > FULL_SLIDE_HEIGHT ? `${head}"${FULL_SLIDE_HEIGHT}"` : whole),
    );
  });
}

/** The repair of a template slide, or undefined for slides without one. */
export function repairTemplateSlide(slideNumber: number, xml: string): string {
  switch (slideNumber) {
    case 19:
      return has(xml, 'Church Tithes and Offering Report', '十一奉獻') ? repairOffering(xml) : xml;
    case 28:
    case 29:
    case 30:
      return has(xml, '教會本週', '週二') ? repairMeetings(xml) : xml;
    case 31:
      return xml.includes('同工會') ? liftWhere(xml, (t) => has(t, '同工會', '年')).xml : xml;
    case 32:
      return xml.includes('服事輪值表') ? liftWhere(xml, (t) => t.includes('清潔服事輪值表')).xml : xml;
    case 33:
      return xml.includes('見證分享') ? repairTestimony(xml) : xml;
    case 34:
      return xml.includes('清潔輪值') || xml.includes('服事輪值')
        ? liftWhere(xml, (t) => has(t, '今日', '清潔輪值') || has(t, '下主日', '服事輪值')).xml
        : xml;
    case 37:
      return xml.includes('三一頌') || xml.includes('DOXOLOGY') ? repairDoxology(xml) : xml;
    default:
      return xml;
  }
}

export const REPAIRED_SLIDES: readonly number[] = [19, 28, 29, 30, 31, 32, 33, 34, 37];
