// Another layout for a slide: placeholders the new layout places move there, one it has no
// place for keeps the place the old layout gave it; a new slide gets the layout's places.
import { describe, expect, it } from 'vitest';
import { layoutTarget, relayoutSlide, slideFromLayout } from './layouts';

const xfrm = (x: number) => `<a:xfrm><a:off x="${x}" y="0"/><a:ext cx="10" cy="10"/></a:xfrm>`;
const ph = (attrs: string, spPr = '<p:spPr/>') =>
  `<p:sp><p:nvSpPr><p:cNvPr id="2" name="P"/><p:cNvSpPr/><p:nvPr><p:ph ${attrs}/></p:nvPr></p:nvSpPr>${spPr}</p:sp>`;
const part = (...shapes: string[]) =>
  `<p:sldLayout><p:cSld><p:spTree>${shapes.join('')}</p:spTree></p:cSld></p:sldLayout>`;
const LAYOUT = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout';
const rels = `<Relationships><Relationship Id="rId1" Type="${LAYOUT}" Target="../slideLayouts/slideLayout1.xml"/></Relationships>`;

describe('slide layouts', () => {
  it('moves matched placeholders to the new layout and keeps an unmatched one in place', () => {
    const oldLayout = part(
      ph('type="title"', `<p:spPr>${xfrm(1)}</p:spPr>`),
      ph('idx="1"', `<p:spPr>${xfrm(2)}</p:spPr>`),
    );
    const newLayout = part(ph('type="ctrTitle"', `<p:spPr>${xfrm(3)}</p:spPr>`));
    const slide = part(ph('type="title"'), ph('idx="1"'), ph('type="pic" idx="2"', `<p:spPr>${xfrm(9)}</p:spPr>`));
    const result = relayoutSlide(slide, rels, oldLayout, newLayout, 'ppt/slideLayouts/slideLayout7.xml');
    expect(result.slideXml).toBe(
      part(
        ph('type="title"'),
        ph('idx="1"', `<p:spPr>${xfrm(2)}</p:spPr>`),
        ph('type="pic" idx="2"', `<p:spPr>${xfrm(9)}</p:spPr>`),
      ),
    );
    expect(layoutTarget(result.relsXml)).toBe('../slideLayouts/slideLayout7.xml');
  });

  it('makes a new slide of the layout placeholders, leaving out date, footer and number', () => {
    const layout = part(
      ph('type="title"', `<p:spPr>${xfrm(1)}</p:spPr>`),
      ph('type="dt" idx="10"'),
      ph('type="sldNum" idx="12"'),
    );
    const { slideXml, relsXml } = slideFromLayout(layout, 'ppt/slideLayouts/slideLayout2.xml');
    expect(slideXml.match(/<p:ph /g)).toHaveLength(1);
    expect(slideXml).toContain(`<p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr>${xfrm(1)}</p:spPr>`);
    expect(layoutTarget(relsXml)).toBe('../slideLayouts/slideLayout2.xml');
  });
});
