"""PresentationML building blocks for the church decks, written as literal text.

The deck operations of the interface edit slide XML by its literal tags, so every part here is
written in exactly the forms they look for: `<p:cSld>`, `<p:sp>`, `<p:pic>` start tags without
attributes, runs as `<a:r><a:rPr .../><a:t>..</a:t></a:r>`, relationships as Id, Type, Target,
slide ids as `id` before `r:id`. Packages are written stored, in a fixed entry order, with fixed
timestamps, so the same sources always give the same bytes.
"""

from __future__ import annotations

import re
import zipfile
from dataclasses import dataclass, field
from xml.etree import ElementTree
from xml.sax.saxutils import escape

SLIDE_W = 9144000
SLIDE_H = 5143500

# Master and layout ids live above 2^31 so they never meet the slide ids (256 and up).
MASTER_ID = 2147483648
LAYOUT_ID = 2147483649

NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main"
NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_P = "http://schemas.openxmlformats.org/presentationml/2006/main"
NS_PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
XML_DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

# Typefaces a church's Windows computer has; the interface draws each with an open face.
ZH = "Microsoft JhengHei"
KAI = "DFKai-SB"
EN = "Corbel"
EN_BODY = "Lato"
SLAB = "Roboto Slab"

CJK = re.compile(r"[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef]")


def esc(text: str) -> str:
    return escape(text, {'"': "&quot;"})


# --- text -----------------------------------------------------------------------------------


def run(text: str, sz: int, color: str | None = None, *, b: bool = False, i: bool = False,
        font: str | None = None, scheme: str | None = None, lang: str | None = None,
        highlight: str | None = None) -> str:
    """One run. Chinese text takes the Chinese face for `a:ea`; Latin text names its own face
    there too, because the interface draws a run in its `a:ea` face when one is given."""
    chinese = bool(CJK.search(text))
    latin = font if font and font not in (ZH, KAI) else EN
    east = font if font else (ZH if chinese else latin)
    if not chinese and font in (ZH, KAI):
        east = latin
    lang = lang or ("zh-TW" if chinese else "en-US")
    attrs = f'lang="{lang}" sz="{sz}"' + (' b="1"' if b else "") + (' i="1"' if i else "") + ' dirty="0"'
    fill = ""
    if scheme:
        fill = f'<a:solidFill><a:schemeClr val="{scheme}"/></a:solidFill>'
    elif color:
        fill = f'<a:solidFill><a:srgbClr val="{color}"/></a:solidFill>'
    mark = f'<a:highlight><a:srgbClr val="{highlight}"/></a:highlight>' if highlight else ""
    faces = f'<a:latin typeface="{esc(latin)}"/><a:ea typeface="{esc(east)}"/><a:cs typeface="{esc(latin)}"/>'
    return f"<a:r><a:rPr {attrs}>{fill}{mark}{faces}</a:rPr><a:t>{esc(text)}</a:t></a:r>"


def para(runs: list[str] | str, *, algn: str = "l", before: int = 0, after: int = 0,
         line: int | None = None, end_sz: int | None = None) -> str:
    """A paragraph: alignment, spacing in hundredths of a point, line spacing in thousandths of a
    percent, no bullet, and end-paragraph properties so an emptied paragraph keeps its height."""
    if isinstance(runs, str):
        runs = [runs]
    spacing = f'<a:lnSpc><a:spcPct val="{line}"/></a:lnSpc>' if line else ""
    spacing += f'<a:spcBef><a:spcPts val="{before}"/></a:spcBef><a:spcAft><a:spcPts val="{after}"/></a:spcAft>'
    ppr = f'<a:pPr marL="0" indent="0" algn="{algn}">{spacing}<a:buNone/></a:pPr>'
    if end_sz is None:
        sizes = re.findall(r' sz="(\d+)"', "".join(runs))
        end_sz = int(sizes[-1]) if sizes else 1800
    return f'<a:p>{ppr}{"".join(runs)}<a:endParaRPr lang="zh-TW" sz="{end_sz}" dirty="0"/></a:p>'


@dataclass(frozen=True)
class Box:
    x: int
    y: int
    cx: int
    cy: int


def xfrm(box: Box) -> str:
    return f'<a:xfrm><a:off x="{box.x}" y="{box.y}"/><a:ext cx="{box.cx}" cy="{box.cy}"/></a:xfrm>'


def fill_xml(fill: str | None) -> str:
    if fill is None:
        return "<a:noFill/>"
    if fill.startswith("scheme:"):
        return f'<a:solidFill><a:schemeClr val="{fill[7:]}"/></a:solidFill>'
    return f'<a:solidFill><a:srgbClr val="{fill}"/></a:solidFill>'


def shape(sid: int, name: str, box: Box, paragraphs: list[str], *, fill: str | None = None,
          anchor: str = "t", wrap: str = "square",
          insets: tuple[int, int, int, int] = (91425, 45700, 91425, 45700)) -> str:
    """A text box with its own position (nothing is inherited from a placeholder)."""
    l, t, r, b = insets
    body = (f'<a:bodyPr wrap="{wrap}" lIns="{l}" tIns="{t}" rIns="{r}" bIns="{b}" anchor="{anchor}" '
            f'anchorCtr="0" rtlCol="0"><a:noAutofit/></a:bodyPr>')
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{sid}" name="{esc(name)}"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>'
            f'<p:spPr>{xfrm(box)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>{fill_xml(fill)}'
            f'<a:ln><a:noFill/></a:ln></p:spPr><p:txBody>{body}<a:lstStyle/>{"".join(paragraphs)}</p:txBody></p:sp>')


def rect(sid: int, name: str, box: Box, fill: str) -> str:
    """A plain filled box without text: bars and rules that take no run index."""
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{sid}" name="{esc(name)}"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
            f'<p:spPr>{xfrm(box)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>{fill_xml(fill)}'
            f'<a:ln><a:noFill/></a:ln></p:spPr></p:sp>')


def picture(sid: int, name: str, box: Box, rid: str, *, title: str | None = None, alpha: int | None = None) -> str:
    title_attr = f' title="{esc(title)}"' if title else ""
    alpha_xml = f'<a:alphaModFix amt="{alpha}"/>' if alpha is not None else ""
    blip = f'<a:blip r:embed="{rid}">{alpha_xml}</a:blip>' if alpha_xml else f'<a:blip r:embed="{rid}"/>'
    return (f'<p:pic><p:nvPicPr><p:cNvPr id="{sid}" name="{esc(name)}"{title_attr}/><p:cNvPicPr>'
            f'<a:picLocks noChangeAspect="1"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>'
            f'<p:blipFill>{blip}<a:stretch><a:fillRect/></a:stretch></p:blipFill>'
            f'<p:spPr>{xfrm(box)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>')


def solid_bg(color: str) -> str:
    return f'<p:bg><p:bgPr><a:solidFill><a:srgbClr val="{color}"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>'


def gradient_bg(stops: list[tuple[int, str]], angle_deg: int = 90) -> str:
    gs = "".join(f'<a:gs pos="{pos}"><a:srgbClr val="{color}"/></a:gs>' for pos, color in stops)
    return (f'<p:bg><p:bgPr><a:gradFill rotWithShape="1"><a:gsLst>{gs}</a:gsLst>'
            f'<a:lin ang="{angle_deg * 60000}" scaled="0"/></a:gradFill><a:effectLst/></p:bgPr></p:bg>')


# --- slides and packages ----------------------------------------------------------------------


@dataclass
class Slide:
    """One slide: its background, its elements in document order, and the pictures it uses
    (media file name -> relationship id, assigned in order of first use from rId2; rId1 is the
    layout)."""

    background: str
    elements: list[str] = field(default_factory=list)
    media: dict[str, str] = field(default_factory=dict)

    def image(self, name: str) -> str:
        if name not in self.media:
            self.media[name] = f"rId{len(self.media) + 2}"
        return self.media[name]

    def add(self, *elements: str) -> Slide:
        self.elements.extend(elements)
        return self

    def xml(self) -> str:
        tree = ('<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
                '<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/>'
                '<a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>')
        return (f'{XML_DECL}<p:sld xmlns:a="{NS_A}" xmlns:r="{NS_R}" xmlns:p="{NS_P}">'
                f'<p:cSld>{self.background}<p:spTree>{tree}{"".join(self.elements)}</p:spTree></p:cSld>'
                f'<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>')

    def rels(self) -> str:
        rows = [relationship("rId1", REL + "slideLayout", "../slideLayouts/slideLayout1.xml")]
        rows += [relationship(rid, REL + "image", f"../media/{name}") for name, rid in self.media.items()]
        return relationships(rows)


def relationship(rid: str, rel_type: str, target: str, external: bool = False) -> str:
    mode = ' TargetMode="External"' if external else ""
    return f'<Relationship Id="{rid}" Type="{rel_type}" Target="{esc(target)}"{mode}/>'


def relationships(rows: list[str]) -> str:
    return f'{XML_DECL}<Relationships xmlns="{NS_PKG_RELS}">{"".join(rows)}</Relationships>'


CT = "application/vnd.openxmlformats-officedocument."
IMAGE_TYPES = {"png": "image/png", "jpeg": "image/jpeg", "jpg": "image/jpeg"}


def content_types(slide_count: int, extensions: list[str]) -> str:
    defaults = ['<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>',
                '<Default Extension="xml" ContentType="application/xml"/>']
    defaults += [f'<Default Extension="{ext}" ContentType="{IMAGE_TYPES[ext]}"/>' for ext in extensions]
    overrides = [
        ("/ppt/presentation.xml", CT + "presentationml.presentation.main+xml"),
        ("/ppt/presProps.xml", CT + "presentationml.presProps+xml"),
        ("/ppt/viewProps.xml", CT + "presentationml.viewProps+xml"),
        ("/ppt/tableStyles.xml", CT + "presentationml.tableStyles+xml"),
        ("/ppt/theme/theme1.xml", CT + "theme+xml"),
        ("/ppt/slideMasters/slideMaster1.xml", CT + "presentationml.slideMaster+xml"),
        ("/ppt/slideLayouts/slideLayout1.xml", CT + "presentationml.slideLayout+xml"),
    ]
    overrides += [(f"/ppt/slides/slide{n}.xml", CT + "presentationml.slide+xml") for n in range(1, slide_count + 1)]
    overrides += [("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"),
                  ("/docProps/app.xml", CT + "extended-properties+xml")]
    rows = "".join(defaults) + "".join(f'<Override PartName="{p}" ContentType="{t}"/>' for p, t in overrides)
    return f'{XML_DECL}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">{rows}</Types>'


# Default text: dark ink, so a run written without a colour (the cover line) reads on paper.
DEFAULT_TEXT = ('<a:defRPr sz="1800" kern="1200"><a:solidFill><a:srgbClr val="1E2D31"/></a:solidFill>'
                f'<a:latin typeface="{EN}"/><a:ea typeface="{ZH}"/><a:cs typeface="{EN}"/></a:defRPr>')


def text_style_levels() -> str:
    return "".join(f'<a:lvl{n}pPr marL="0" algn="l" defTabSz="914400" rtl="0" eaLnBrk="1" latinLnBrk="0" '
                   f'hangingPunct="1">{DEFAULT_TEXT}</a:lvl{n}pPr>' for n in range(1, 10))


def presentation_xml(slide_count: int) -> str:
    ids = "".join(f'<p:sldId id="{255 + n}" r:id="rId{n + 1}"/>' for n in range(1, slide_count + 1))
    return (f'{XML_DECL}<p:presentation xmlns:a="{NS_A}" xmlns:r="{NS_R}" xmlns:p="{NS_P}">'
            f'<p:sldMasterIdLst><p:sldMasterId id="{MASTER_ID}" r:id="rId1"/></p:sldMasterIdLst>'
            f'<p:sldIdLst>{ids}</p:sldIdLst>'
            f'<p:sldSz cx="{SLIDE_W}" cy="{SLIDE_H}"/><p:notesSz cx="{SLIDE_H}" cy="{SLIDE_W}"/>'
            f'<p:defaultTextStyle><a:defPPr><a:defRPr lang="zh-TW"/></a:defPPr>{text_style_levels()}'
            f'</p:defaultTextStyle></p:presentation>')


def presentation_rels(slide_count: int) -> str:
    rows = [relationship("rId1", REL + "slideMaster", "slideMasters/slideMaster1.xml")]
    rows += [relationship(f"rId{n + 1}", REL + "slide", f"slides/slide{n}.xml") for n in range(1, slide_count + 1)]
    n = slide_count + 2
    rows += [relationship(f"rId{n}", REL + "presProps", "presProps.xml"),
             relationship(f"rId{n + 1}", REL + "viewProps", "viewProps.xml"),
             relationship(f"rId{n + 2}", REL + "theme", "theme/theme1.xml"),
             relationship(f"rId{n + 3}", REL + "tableStyles", "tableStyles.xml")]
    return relationships(rows)


SCHEME = [("dk1", "000000"), ("lt1", "FFFFFF"), ("dk2", "1E2D31"), ("lt2", "CFD8DC"),
          ("accent1", "0B5394"), ("accent2", "C9A227"), ("accent3", "8B1538"), ("accent4", "3D7A5A"),
          ("accent5", "6D8299"), ("accent6", "F8E71C"), ("hlink", "0B5394"), ("folHlink", "6D8299")]


def theme_xml() -> str:
    colors = "".join(f'<a:{name}><a:srgbClr val="{val}"/></a:{name}>' for name, val in SCHEME)
    fonts = (f'<a:majorFont><a:latin typeface="{EN}"/><a:ea typeface="{ZH}"/><a:cs typeface="{EN}"/></a:majorFont>'
             f'<a:minorFont><a:latin typeface="{EN}"/><a:ea typeface="{ZH}"/><a:cs typeface="{EN}"/></a:minorFont>')
    solid = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
    lines = "".join(f'<a:ln w="{w}" cap="flat" cmpd="sng" algn="ctr">{solid}<a:prstDash val="solid"/></a:ln>'
                    for w in (6350, 12700, 19050))
    fmt = (f'<a:fmtScheme name="Pelorin"><a:fillStyleLst>{solid * 3}</a:fillStyleLst><a:lnStyleLst>{lines}</a:lnStyleLst>'
           f'<a:effectStyleLst>{"<a:effectStyle><a:effectLst/></a:effectStyle>" * 3}</a:effectStyleLst>'
           f'<a:bgFillStyleLst>{solid * 3}</a:bgFillStyleLst></a:fmtScheme>')
    return (f'{XML_DECL}<a:theme xmlns:a="{NS_A}" name="Living Spring"><a:themeElements>'
            f'<a:clrScheme name="Living Spring">{colors}</a:clrScheme>'
            f'<a:fontScheme name="Living Spring">{fonts}</a:fontScheme>{fmt}</a:themeElements>'
            f'<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>')


CLR_MAP = ('<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
           'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>')
EMPTY_TREE = ('<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
              '<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/>'
              '<a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr></p:spTree>')


def master_xml() -> str:
    levels = text_style_levels()
    return (f'{XML_DECL}<p:sldMaster xmlns:a="{NS_A}" xmlns:r="{NS_R}" xmlns:p="{NS_P}">'
            f'<p:cSld>{solid_bg("F7F4EE")}{EMPTY_TREE}</p:cSld>{CLR_MAP}'
            f'<p:sldLayoutIdLst><p:sldLayoutId id="{LAYOUT_ID}" r:id="rId1"/></p:sldLayoutIdLst>'
            f'<p:txStyles><p:titleStyle>{levels}</p:titleStyle><p:bodyStyle>{levels}</p:bodyStyle>'
            f'<p:otherStyle>{levels}</p:otherStyle></p:txStyles></p:sldMaster>')


def layout_xml() -> str:
    return (f'{XML_DECL}<p:sldLayout xmlns:a="{NS_A}" xmlns:r="{NS_R}" xmlns:p="{NS_P}" type="blank" preserve="1">'
            f'<p:cSld name="Blank">{EMPTY_TREE}</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>')


def core_xml(title: str) -> str:
    return (f'{XML_DECL}<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            f'<dc:title>{esc(title)}</dc:title><dc:creator>Living Spring Chinese Christian Church</dc:creator>'
            '<dcterms:created xsi:type="dcterms:W3CDTF">2026-01-04T00:00:00Z</dcterms:created>'
            '<dcterms:modified xsi:type="dcterms:W3CDTF">2026-01-04T00:00:00Z</dcterms:modified>'
            '</cp:coreProperties>')


def app_xml(slide_count: int) -> str:
    return (f'{XML_DECL}<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
            f'<Application>Pelorin</Application><Slides>{slide_count}</Slides>'
            '<Notes>0</Notes><HiddenSlides>0</HiddenSlides></Properties>')


PRES_PROPS = f'{XML_DECL}<p:presentationPr xmlns:a="{NS_A}" xmlns:r="{NS_R}" xmlns:p="{NS_P}"/>'
VIEW_PROPS = (f'{XML_DECL}<p:viewPr xmlns:a="{NS_A}" xmlns:r="{NS_R}" xmlns:p="{NS_P}">'
              '<p:normalViewPr><p:restoredLeft sz="15620"/><p:restoredTop sz="94660"/></p:normalViewPr>'
              '<p:gridSpacing cx="76200" cy="76200"/></p:viewPr>')
TABLE_STYLES = (f'{XML_DECL}<a:tblStyleLst xmlns:a="{NS_A}" def="{{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}}"/>')
PACKAGE_RELS = relationships([
    relationship("rId1", REL + "officeDocument", "ppt/presentation.xml"),
    relationship("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                 "docProps/core.xml"),
    relationship("rId3", REL + "extended-properties", "docProps/app.xml"),
])


def package_entries(slides: list[Slide], media: dict[str, bytes], title: str) -> list[tuple[str, bytes]]:
    """Every part of the package in a fixed order; only the pictures the slides use are stored."""
    used = sorted({name for s in slides for name in s.media})
    extensions = sorted({name.rsplit(".", 1)[1] for name in used})
    text = [
        ("[Content_Types].xml", content_types(len(slides), extensions)),
        ("_rels/.rels", PACKAGE_RELS),
        ("docProps/core.xml", core_xml(title)),
        ("docProps/app.xml", app_xml(len(slides))),
        ("ppt/presentation.xml", presentation_xml(len(slides))),
        ("ppt/_rels/presentation.xml.rels", presentation_rels(len(slides))),
        ("ppt/presProps.xml", PRES_PROPS),
        ("ppt/viewProps.xml", VIEW_PROPS),
        ("ppt/tableStyles.xml", TABLE_STYLES),
        ("ppt/theme/theme1.xml", theme_xml()),
        ("ppt/slideMasters/slideMaster1.xml", master_xml()),
        ("ppt/slideMasters/_rels/slideMaster1.xml.rels", relationships([
            relationship("rId1", REL + "slideLayout", "../slideLayouts/slideLayout1.xml"),
            relationship("rId2", REL + "theme", "../theme/theme1.xml")])),
        ("ppt/slideLayouts/slideLayout1.xml", layout_xml()),
        ("ppt/slideLayouts/_rels/slideLayout1.xml.rels", relationships([
            relationship("rId1", REL + "slideMaster", "../slideMasters/slideMaster1.xml")])),
    ]
    for n, s in enumerate(slides, start=1):
        text.append((f"ppt/slides/slide{n}.xml", s.xml()))
        text.append((f"ppt/slides/_rels/slide{n}.xml.rels", s.rels()))
    entries = [(name, body.encode("utf-8")) for name, body in text]
    entries += [(f"ppt/media/{name}", media[name]) for name in used]
    return entries


def write_package(path: str, slides: list[Slide], media: dict[str, bytes], title: str) -> None:
    entries = package_entries(slides, media, title)
    for name, data in entries:
        # Parts are written as text; a stray character must stop the build, not reach an office suite.
        if name.endswith((".xml", ".rels")):
            try:
                ElementTree.fromstring(data)
            except ElementTree.ParseError as error:
                raise SystemExit(f"{path}: {name} is not well-formed XML: {error}") from error
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_STORED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 4, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED
            info.create_system = 0
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
