import { describe, expect, it } from 'vitest';
import { OpenPackage } from '../package';
import { churchTemplate } from '../testing/churchTemplate';
import { churchDeps, testBulletin as bulletin } from '../testing/composition';
import { composeBulletinDeck } from './compose';

const SLIDE = 'ppt/slides/slide37.xml';
const RELS = 'ppt/slides/_rels/slide37.xml.rels';
const MP3 = new Uint8Array([0x49, 0x44, 0x33, 3, 0, 0, 0, 0, 0, 0]);

async function doxology(source: Parameters<typeof OpenPackage.open>[0]) {
  const pkg = await OpenPackage.open(source);
  return { pkg, xml: pkg.text(SLIDE)!, rels: pkg.text(RELS)! };
}

describe('doxology slide', { timeout: 60_000 }, () => {
  it('links the picture to the video and, with audio, plays it from one timing tree', async () => {
    const b = bulletin({ doxologyYoutubeVideoId: 'Pq3mZ8xK2aB' });
    const compose = (template: Parameters<typeof composeBulletinDeck>[0]) =>
      composeBulletinDeck(template, b, undefined, { doxologyAudioMp3: MP3 }, churchDeps());
    const once = await compose(churchTemplate());
    const twice = await compose(once);
    for (const deck of [once, twice]) {
      const { pkg, xml, rels } = await doxology(deck);
      expect(xml.match(/<p:timing>/g)).toHaveLength(1);
      expect(rels.match(/Target="https:\/\/www\.youtube\.com\/watch\?v=Pq3mZ8xK2aB"/g)).toHaveLength(1);
      expect(xml).toMatch(/<p:sld xmlns:p14="http:\/\/schemas\.microsoft\.com\/office\/powerpoint\/2010\/main"/);
      expect(xml).toContain('<p:spTgt spid="486"/>');
      expect(xml).toMatch(
        /<a:audioFile r:link="rId\d+"\/><p:extLst><p:ext uri="\{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230\}"><p14:media r:embed="rId\d+"\/>/,
      );
      expect(xml).toContain('<a:off x="80000" y="40000"/><a:ext cx="1200000" cy="900000"/>');
      expect(pkg.text('[Content_Types].xml')!.match(/Extension="mp3"/g)).toHaveLength(1);
      expect(pkg.bytes('ppt/media/doxology1.mp3')).toEqual(MP3);
    }
    // Composing again embeds the recording once more but keeps the one timing tree.
    expect((await doxology(twice)).pkg.has('ppt/media/doxology2.mp3')).toBe(true);
  });

  it('links the default video without audio and adds no timing', async () => {
    const deck = await composeBulletinDeck(churchTemplate(), bulletin(), undefined, {}, churchDeps());
    const { xml, rels } = await doxology(deck);
    expect(rels).toContain('Target="https://www.youtube.com/watch?v=pLV8b0ycWZs"');
    const link = /Id="(rId\d+)"[^>]*watch\?v=pLV8b0ycWZs/.exec(rels)![1];
    expect(xml).toContain(`<a:hlinkClick r:id="${link}"/>`);
    expect(xml).not.toContain('<p:timing');
  });
});
