// Slide layouts: a new slide laid out by one of the package's layouts, and another layout for
// an existing slide. A placeholder without a position of its own takes its place from the
// layout, so changing the layout moves the slide's placeholders to the new layout's places;
// one the new layout has no place for keeps the place it had.
import { escapeXml, findElement, findElements, relsPartName, type OpenPackage } from '../../presentation';

const LAYOUT_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout';
const NS =
  'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" ' +
  'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ' +
  'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"';
/** Placeholders office suites fill from the header and footer settings, not from the layout. */
const FOOTER_KINDS = new Set(['dt', 'ftr', 'sldNum']);

interface Placeholder {
  readonly kind: string;
  readonly idx?: string;
  readonly ph: string;
  readonly xfrm?: string;
  readonly name: string;
  readonly xml: string;
}

/** Title and centred title match, as do body, subtitle and an untyped placeholder. */
function kindOf(type: string | undefined): string {
  if (type === 'ctrTitle') return 'title';
  if (!type || type === 'obj' || type === 'subTitle') return 'body';
  return type;
}

function placeholders(partXml: string): Placeholder[] {
  return findElements(partXml, 'p:sp').flatMap((sp) => {
    const ph = /<p:ph(?=[\s/>])[^>]*?\/>|<p:ph(?=[\s>])[^>]*>[\s\S]*?<\/p:ph>/.exec(sp.text)?.[0];
    if (!ph) return [];
    const spPr = findElement(sp.text, 'p:spPr')?.text ?? '';
    return [
      {
        kind: kindOf(/\stype="([^"]*)"/.exec(ph)?.[1]),
        idx: /\sidx="([^"]*)"/.exec(ph)?.[1],
        ph,
        xfrm: findElement(spPr, 'a:xfrm')?.text,
        name: /<p:cNvPr(?=[\s/>])[^>]*\sname="([^"]*)"/.exec(sp.text)?.[1] ?? '',
        xml: sp.text,
      },
    ];
  });
}

/** The layout's placeholder standing for this one: same kind, the same index first. */
function counterpart(of: Placeholder, among: readonly Placeholder[]): Placeholder | undefined {
  const same = among.filter((p) => p.kind === of.kind);
  return same.find((p) => p.idx === of.idx) ?? same[0];
}

export function layoutTarget(relsXml: string): string | undefined {
  return findElements(relsXml, 'Relationship')
    .map((r) => r.text)
    .find((r) => r.includes(`Type="${LAYOUT_REL}"`))
    ?.match(/\sTarget="([^"]*)"/)?.[1];
}

const layoutPathOf = (target: string | undefined) =>
  target ? `ppt/slideLayouts/${target.slice(target.lastIndexOf('/') + 1)}` : undefined;

/** The layout each slide uses, by slide path. */
export function slideLayoutPaths(pkg: OpenPackage, slidePaths: readonly string[]): Map<string, string> {
  const result = new Map<string, string>();
  for (const path of slidePaths) {
    const layout = layoutPathOf(layoutTarget(pkg.text(relsPartName(path)) ?? ''));
    if (layout) result.set(path, layout);
  }
  return result;
}

const relsWithLayout = (relsXml: string, layoutPath: string) => {
  const target = `../slideLayouts/${layoutPath.slice(layoutPath.lastIndexOf('/') + 1)}`;
  return relsXml.replace(
    new RegExp(`(<Relationship(?=\\s)[^>]*Type="${LAYOUT_REL.replace(/[./]/g, '\\$&')}"[^>]*\\sTarget=")[^"]*`),
    `$1${target}`,
  );
};

const withXfrm = (spXml: string, xfrm: string) =>
  spXml.replace(/<p:spPr(?=[\s/>])([^>]*?)\s*\/>|<p:spPr(?=[\s>])([^>]*)>/, (_, selfAttrs?: string, attrs?: string) =>
    selfAttrs !== undefined ? `<p:spPr${selfAttrs}>${xfrm}</p:spPr>` : `<p:spPr${attrs ?? ''}>${xfrm}`,
  );

/**
 * The slide on another layout: its layout relationship points there, and a placeholder that
 * took its place from the old layout but has no counterpart in the new one keeps that place.
 */
export function relayoutSlide(
  slideXml: string,
  relsXml: string,
  oldLayoutXml: string,
  newLayoutXml: string,
  newLayoutPath: string,
): { slideXml: string; relsXml: string } {
  const before = placeholders(oldLayoutXml);
  const after = placeholders(newLayoutXml);
  let xml = slideXml;
  for (const p of placeholders(slideXml)) {
    if (p.xfrm || counterpart(p, after)) continue;
    const kept = counterpart(p, before)?.xfrm;
    if (kept) xml = xml.replace(p.xml, withXfrm(p.xml, kept));
  }
  return { slideXml: xml, relsXml: relsWithLayout(relsXml, newLayoutPath) };
}

/** A new slide's parts: the layout's placeholders, empty, each where the layout puts it. */
export function slideFromLayout(layoutXml: string, layoutPath: string): { slideXml: string; relsXml: string } {
  const shapes = placeholders(layoutXml)
    .filter((p) => !FOOTER_KINDS.has(/\stype="([^"]*)"/.exec(p.ph)?.[1] ?? ''))
    .map(
      (p, i) =>
        `<p:sp><p:nvSpPr><p:cNvPr id="${i + 2}" name="${escapeXml(p.name)}"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr>` +
        `<p:nvPr>${p.ph}</p:nvPr></p:nvSpPr><p:spPr>${p.xfrm ?? ''}</p:spPr>` +
        `<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang="zh-CN"/></a:p></p:txBody></p:sp>`,
    )
    .join('');
  const slideXml =
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<p:sld ${NS}><p:cSld><p:spTree>` +
    `<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>` +
    `<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>` +
    `${shapes}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>`;
  const relsXml =
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
    `<Relationship Id="rId1" Type="${LAYOUT_REL}" Target="../slideLayouts/${layoutPath.slice(layoutPath.lastIndexOf('/') + 1)}"/>` +
    `</Relationships>`;
  return { slideXml, relsXml };
}
