// The birthday slide: the month's names written as a grid in place of the template's names,
// with the title and footer kept (or generated when the names shared their box), then the
// slide's look repaired. Running it again on its own output gives the same slide.
import { findElements, splice } from '../xml';
import {
  BIRTHDAY_RED,
  FOOTER_WORDS,
  generatedFooter,
  generatedTitle,
  GRID_ANCHOR_ID,
  gridShapes,
  hasFooterWords,
  NAME_SHAPE_PREFIX,
  namesLeft,
  readNamesBack,
  splitBirthdayNames,
  TITLE_WORDS,
} from './birthdayGrid';
import { editShapes, findShapes, setFirstExtent, setFirstOffset, shapeId, shapeName, shapeText } from './shapes';

const isNameShape = (shape: string) => shapeName(shape).startsWith(NAME_SHAPE_PREFIX);

/** Position right before the first `p:sp` that some later text matches; else before the tree end. */
function insertionPoint(xml: string, later: (rest: string) => boolean): number {
  for (const sp of findElements(xml, 'p:sp')) if (later(xml.slice(sp.start))) return sp.start;
  return xml.lastIndexOf('</p:spTree>');
}

function insertAt(xml: string, at: number, content: string): string {
  return at < 0 ? xml + content : xml.slice(0, at) + content + xml.slice(at);
}

const footerLater = (rest: string) => hasFooterWords(rest);

function removeOldGrid(xml: string): string {
  return editShapes(xml, (shape) => {
    const name = shapeName(shape.text);
    const id = shapeId(shape.text);
    if (shape.kind === 'p:graphicFrame') {
      return shape.text.includes('Birthday Names Grid') || id === GRID_ANCHOR_ID ? '' : undefined;
    }
    if (name.startsWith(NAME_SHAPE_PREFIX) && id !== GRID_ANCHOR_ID) return '';
    return name === 'Birthday Title' || name === 'Birthday Footer' ? '' : undefined;
  });
}

/** Places the grid where the template had its names, keeping or generating title and footer. */
function placeGrid(xml: string, grid: string): string {
  const anchor = findShapes(xml).find((s) => shapeId(s.text) === GRID_ANCHOR_ID);
  if (anchor) return splice(xml, anchor, grid);
  const hadFooterWords = hasFooterWords(xml);
  let keptTitle = false;
  let keptFooter = false;
  let removedNames = false;
  let removedFooter = false;
  let monthTitle = '';
  xml = editShapes(
    xml,
    (shape) => {
      const text = shapeText(shape.text);
      const title = text.includes(TITLE_WORDS);
      const footer = hasFooterWords(text);
      if (title) monthTitle = /\d{1,2}月份生日的家人們/.exec(text)?.[0] ?? monthTitle;
      if (!namesLeft(text)) {
        keptTitle ||= title;
        keptFooter ||= footer;
        return undefined;
      }
      removedNames = true;
      removedFooter ||= footer;
      return '';
    },
    ['p:sp'],
  );
  const at = insertionPoint(xml, footerLater);
  if (!removedNames) return at < 0 ? xml : insertAt(xml, at, grid);
  const title = monthTitle && !keptTitle ? generatedTitle(monthTitle) : '';
  const footer = !keptFooter && (removedFooter || hadFooterWords) ? generatedFooter() : '';
  return insertAt(xml, at, title + grid + footer);
}

/** Gathers the name cells before the footer and gives the footer its place and colour. */
function finish(xml: string): string {
  const cells: string[] = [];
  xml = editShapes(
    xml,
    (shape) => {
      if (!isNameShape(shape.text)) return undefined;
      cells.unshift(shape.text);
      return '';
    },
    ['p:sp'],
  );
  const footerNamed = (rest: string) => /name="Birthday Footer"/.test(rest);
  const at = findElements(xml, 'p:sp').some((sp) => footerNamed(xml.slice(sp.start)))
    ? insertionPoint(xml, footerNamed)
    : insertionPoint(xml, footerLater);
  xml = insertAt(xml, at, cells.join(''));
  xml = editShapes(
    xml,
    (shape) => {
      const text = shapeText(shape.text);
      const isFooter =
        shapeName(shape.text) === 'Birthday Footer' || (hasFooterWords(text) && !text.includes(TITLE_WORDS));
      if (isNameShape(shape.text) || !isFooter) return undefined;
      let out = redden(shape.text);
      out = setFirstOffset(out, { x: 40000, y: 3894775 });
      out = setFirstExtent(out, { cx: 5400000, cy: 1150000 });
      return out.replace(/(<a:pPr\b[^>]*\s)algn="ctr"/g, '$1algn="l"');
    },
    ['p:sp'],
  );
  return xml.replace(/<a:blip\b[^>]*\/>|<a:blip\b[^>]*>[\s\S]*?<\/a:blip>/g, (blip) => {
    const head = blip.slice(0, blip.indexOf('>') + 1);
    const inner = head.endsWith('/>') ? '' : blip.slice(head.length, -'</a:blip>'.length);
    const rest = inner.replace(/<a:alphaModFix\b[^>]*\/>|<a:alphaModFix\b[^>]*>[\s\S]*?<\/a:alphaModFix>/, '');
    return `${head.replace(/\s*\/>$/, '>')}<a:alphaModFix amt="78000"/>${rest}</a:blip>`;
  });
}

/** Solid colours become the birthday red; highlights go. */
function redden(shape: string): string {
  return shape
    .replace(/<a:highlight>[\s\S]*?<\/a:highlight>/g, '')
    .replace(/<a:srgbClr val="[0-9A-Fa-f]{6}"/g, `<a:srgbClr val="${BIRTHDAY_RED}"`)
    .replace(
      /<a:solidFill><a:schemeClr\b[^>]*?(?:\/>|>[\s\S]*?<\/a:schemeClr>)<\/a:solidFill>/g,
      `<a:solidFill><a:srgbClr val="${BIRTHDAY_RED}"/></a:solidFill>`,
    );
}

function repairBirthdayLook(xml: string): string {
  return editShapes(
    xml,
    (shape) => {
      const text = shapeText(shape.text);
      let out = shape.text;
      if (text.includes('生日的家人')) {
        out = out
          .replace(/<a:bodyPr\b[^>]*>/, (tag) =>
            tag.replace('wrap="square"', 'wrap="none"').replace(/\s(tIns|bIns)="[^"]*"/g, ' $1="0"'),
          )
          .replace(/\ssz="3300"/g, ' sz="3000"')
          .replace(/\ssz="4600"/g, ' sz="4000"');
      }
      if (text.includes(FOOTER_WORDS[0]) || text.includes(FOOTER_WORDS[1])) {
        out = redden(out)
          .replace(/(<a:lnSpc><a:spcPct val=)"90000"/g, '$1"135000"')
          .replace(/(<a:ext\b[^>]*cx="4893900"[^>]*cy=)"\d+"/, '$1"1150000"')
          .replace(/\ssz="2800"/g, ' sz="2600"');
      }
      return out;
    },
    ['p:sp'],
  );
}

/** Writes the names (or, without any, the names already there) as the grid. */
export function fillBirthdaySlide(xml: string, namesText: string): string {
  let names = splitBirthdayNames(namesText);
  if (!names.length) names = readNamesBack(findShapes(xml, ['p:sp']).map((s) => s.text));
  xml = placeGrid(removeOldGrid(xml), gridShapes(names));
  return repairBirthdayLook(finish(xml));
}
