// The doxology slide (template slide 37): its picture links to the doxology video, and with
// the recording's audio the slide plays it when shown. Composing a deck from its own output
// adds nothing twice: an existing link is retargeted and an existing timing tree is kept.
import { addDefault, CONTENT_TYPES_PART } from '../contentTypes';
import type { OpenPackage } from '../package';
import { nextRelId, parseRelationships, relationshipXml, relsPartName } from '../rels';
import { attr, findElements, insertBeforeEndTag, splice } from '../xml';

const SLIDE = 'ppt/slides/slide37.xml';
const OFFICE_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const AUDIO_TYPE = `${OFFICE_REL}/audio`;
const MEDIA_TYPE = 'http://schemas.microsoft.com/office/2007/relationships/media';
const HYPERLINK_TYPE = `${OFFICE_REL}/hyperlink`;
const P14 = 'http://schemas.microsoft.com/office/powerpoint/2010/main';
const MEDIA_EXT_URI = '{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}';
const YOUTUBE = /^https?:\/\/(?:www\.|m\.)?(?:youtube\.com|youtu\.be)\//i;
const WATCH = /^https?:\/\/(?:www\.|m\.)?youtube\.com\/watch\?/i;

export function watchAddress(videoId: string): string {
  return `https://www.youtube.com/watch?v=${encodeURIComponent(videoId)}`;
}

/** Points (or adds) the slide's YouTube hyperlink relationship at the address; returns its id. */
function linkRelationship(rels: string, address: string): { rels: string; id: string } {
  const all = parseRelationships(rels);
  const exact = all.find((r) => r.target === address);
  if (exact) return { rels, id: exact.id };
  const existing =
    all.find((r) => r.type.endsWith('hyperlink') && r.idTypeTargetOrder && YOUTUBE.test(r.target)) ??
    all.find((r) => WATCH.test(r.target));
  if (existing) {
    const element = rels
      .slice(existing.start, existing.end)
      .replace(/\sTarget="[^"]*"/, ` Target="${address.replace(/&/g, '&amp;')}"`);
    return { rels: splice(rels, existing, element), id: existing.id };
  }
  const id = nextRelId(rels);
  return { rels: insertBeforeEndTag(rels, '</Relationships>', relationshipXml(id, HYPERLINK_TYPE, address, true)), id };
}

/** The picture that carries the link (and the audio): marked by a link, title, audio or name. */
function doxologyPicture(xml: string, withAudio: boolean) {
  const pictures = findElements(xml, 'p:pic');
  return (
    pictures.find(
      (p) =>
        /<a:hlinkClick\b/.test(p.text) ||
        (attr(/<p:cNvPr\b[^>]*>/.exec(p.text)?.[0] ?? '', 'title') ?? '').includes('三一') ||
        p.text.includes('Google Shape;486') ||
        (withAudio && /<a:audioFile\b/.test(p.text)),
    ) ?? pictures[0]
  );
}

function setHyperlink(picture: string, click: string): string {
  const existing = /<a:hlinkClick\b[^>]*\/>|<a:hlinkClick\b[^>]*>[\s\S]*?<\/a:hlinkClick>/.exec(picture);
  if (existing) return picture.replace(existing[0], click);
  return picture.replace(/<p:cNvPr\b[^>]*?(\/?)>/, (tag, selfClosing: string) =>
    selfClosing ? `${tag.replace(/\s*\/>$/, '>')}${click}</p:cNvPr>` : `${tag}${click}`,
  );
}

function setAudio(picture: string, audioId: string, mediaId: string): string {
  const nvPr =
    `<p:nvPr><a:audioFile r:link="${audioId}"/><p:extLst><p:ext uri="${MEDIA_EXT_URI}">` +
    `<p14:media r:embed="${mediaId}"/></p:ext></p:extLst></p:nvPr>`;
  return picture
    .replace(/<p:nvPr\/>|<p:nvPr\b[^>]*\/>|<p:nvPr\b[^>]*>[\s\S]*?<\/p:nvPr>/, nvPr)
    .replace(/<a:off\b[^>]*\/>/, '<a:off x="80000" y="40000"/>')
    .replace(/<a:ext\s[^>]*\bcx=[^>]*\/>/, '<a:ext cx="1200000" cy="900000"/>');
}

function timingTree(spid: string): string {
  const slideTarget = '<p:tgtEl><p:sldTgt/></p:tgtEl>';
  return (
    '<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst>' +
    '<p:seq concurrent="1" nextAc="seek"><p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst>' +
    '<p:par><p:cTn id="3" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst>' +
    '<p:par><p:cTn id="4" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst>' +
    '<p:cmd type="call" cmd="playFrom(0.0)"><p:cBhvr><p:cTn id="5" dur="indefinite" fill="hold"/>' +
    `<p:tgtEl><p:spTgt spid="${spid}"/></p:tgtEl></p:cBhvr></p:cmd>` +
    '</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn>' +
    `<p:prevCondLst><p:cond evt="onPrev" delay="0">${slideTarget}</p:cond></p:prevCondLst>` +
    `<p:nextCondLst><p:cond evt="onNext" delay="0">${slideTarget}</p:cond></p:nextCondLst>` +
    '</p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>'
  );
}

function freeMediaName(pkg: OpenPackage): string {
  let n = 1;
  while (pkg.has(`ppt/media/doxology${n}.mp3`)) n++;
  return `doxology${n}.mp3`;
}

/** Links the doxology picture to the video and, with audio bytes, embeds the recording. */
export function embedDoxologyMedia(pkg: OpenPackage, videoId: string, audio?: Uint8Array | null): void {
  let xml = pkg.text(SLIDE);
  let rels = pkg.text(relsPartName(SLIDE));
  if (xml === undefined || rels === undefined || !findElements(xml, 'p:pic').length) return;
  const link = linkRelationship(rels, watchAddress(videoId));
  rels = link.rels;
  let picture = doxologyPicture(xml, false);
  xml = splice(xml, picture, setHyperlink(picture.text, `<a:hlinkClick r:id="${link.id}"/>`));

  if (audio?.length) {
    const name = freeMediaName(pkg);
    pkg.setBytes(`ppt/media/${name}`, audio);
    const audioId = nextRelId(rels);
    rels = insertBeforeEndTag(rels, '</Relationships>', relationshipXml(audioId, AUDIO_TYPE, `../media/${name}`));
    const mediaId = nextRelId(rels);
    rels = insertBeforeEndTag(rels, '</Relationships>', relationshipXml(mediaId, MEDIA_TYPE, `../media/${name}`));
    const types = pkg.text(CONTENT_TYPES_PART);
    if (types !== undefined && !/Extension="mp3"/i.test(types)) {
      pkg.setText(CONTENT_TYPES_PART, addDefault(types, 'mp3', 'audio/mpeg'));
    }
    if (!/<p:sld\b[^>]*\sxmlns:p14=/.test(xml)) xml = xml.replace(/<p:sld\b/, `<p:sld xmlns:p14="${P14}"`);
    picture = doxologyPicture(xml, true);
    xml = splice(
      xml,
      picture,
      setAudio(setHyperlink(picture.text, `<a:hlinkClick r:id="${link.id}"/>`), audioId, mediaId),
    );
  }
  if (/<a:audioFile\b/.test(xml) && !/<p:timing\b/.test(xml)) {
    const carrier = findElements(xml, 'p:pic').find((p) => /<a:audioFile\b/.test(p.text));
    const spid = (carrier && attr(/<p:cNvPr\b[^>]*>/.exec(carrier.text)?.[0] ?? '', 'id')) || '486';
    xml = insertBeforeEndTag(xml, '</p:sld>', timingTree(spid));
  }
  pkg.setText(SLIDE, xml);
  pkg.setText(relsPartName(SLIDE), rels);
}
