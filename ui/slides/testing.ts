// Small packages for the tests of this folder: a slide, its layout, master and theme, each
// given as XML so a test shows exactly the form it reads.
import { strToU8, zipSync } from 'fflate';
import { OpenPackage } from '../presentation';

export const NS =
  'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" ' +
  'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ' +
  'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

export const PNG_1PX = Uint8Array.from(
  atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=='),
  (c) => c.charCodeAt(0),
);

function rels(list: readonly (readonly [string, string, string])[]): string {
  const body = list.map(([id, kind, target]) => `<Relationship Id="${id}" Type="${REL}/${kind}" Target="${target}"/>`);
  return `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${body.join('')}</Relationships>`;
}

export function sld(tree: string, bg = ''): string {
  return `<p:sld ${NS}><p:cSld>${bg}<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>${tree}</p:spTree></p:cSld></p:sld>`;
}

export function layout(tree: string, bg = ''): string {
  return `<p:sldLayout ${NS}><p:cSld>${bg}<p:spTree>${tree}</p:spTree></p:cSld></p:sldLayout>`;
}

export function master(tree: string, bg = '', otherStyle = ''): string {
  return `<p:sldMaster ${NS}><p:cSld>${bg}<p:spTree>${tree}</p:spTree></p:cSld><p:txStyles>${otherStyle}</p:txStyles></p:sldMaster>`;
}

export function theme(scheme: string): string {
  return `<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:clrScheme name="t">${scheme}</a:clrScheme></a:themeElements></a:theme>`;
}

const XFRM = '<a:xfrm><a:off x="914400" y="514350"/><a:ext cx="4572000" cy="2571750"/></a:xfrm>';

/** A text shape at 10 %, 10 %, 50 % × 50 %; `xfrm` false leaves the box to the layout. */
export function sp(
  body: string,
  options: { ph?: string; xfrm?: boolean; spPr?: string; id?: number; name?: string } = {},
): string {
  const xfrm = options.xfrm === false ? '' : XFRM;
  const id = options.id ?? 2;
  return (
    `<p:sp><p:nvSpPr><p:cNvPr id="${id}" name="${options.name ?? `Shape ${id}`}"/><p:cNvSpPr/><p:nvPr>${options.ph ?? ''}</p:nvPr></p:nvSpPr>` +
    `<p:spPr>${xfrm}${options.spPr ?? ''}</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>${body}</p:txBody></p:sp>`
  );
}

export interface PartsOptions {
  readonly slide: string;
  readonly layout?: string;
  readonly master?: string;
  readonly theme?: string;
  readonly presentation?: string;
  readonly slideRels?: readonly (readonly [string, string, string])[];
  readonly media?: Record<string, Uint8Array>;
  /** Further parts by name, as XML. */
  readonly parts?: Record<string, string>;
}

export function pkgOf(options: PartsOptions): OpenPackage {
  const files: Record<string, Uint8Array> = {
    'ppt/presentation.xml': strToU8(
      options.presentation ?? `<p:presentation ${NS}><p:sldSz cx="9144000" cy="5143500"/></p:presentation>`,
    ),
    'ppt/slides/slide1.xml': strToU8(options.slide),
    'ppt/slides/_rels/slide1.xml.rels': strToU8(
      rels([['rId1', 'slideLayout', '../slideLayouts/slideLayout1.xml'], ...(options.slideRels ?? [])]),
    ),
    'ppt/slideLayouts/slideLayout1.xml': strToU8(options.layout ?? layout('')),
    'ppt/slideLayouts/_rels/slideLayout1.xml.rels': strToU8(
      rels([['rId1', 'slideMaster', '../slideMasters/slideMaster1.xml']]),
    ),
    'ppt/slideMasters/slideMaster1.xml': strToU8(options.master ?? master('')),
    'ppt/slideMasters/_rels/slideMaster1.xml.rels': strToU8(rels([['rId1', 'theme', '../theme/theme1.xml']])),
  };
  if (options.theme !== undefined) files['ppt/theme/theme1.xml'] = strToU8(options.theme);
  for (const [name, bytes] of Object.entries(options.media ?? {})) files[`ppt/media/${name}`] = bytes;
  for (const [name, xml] of Object.entries(options.parts ?? {})) files[name] = strToU8(xml);
  return OpenPackage.fromBytes(zipSync(files, { level: 0 }));
}

export const SLIDE = 'ppt/slides/slide1.xml';
