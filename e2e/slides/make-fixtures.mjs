// Writes fixtures/sample.pptx, six representative slides made by a third-party writer (pptxgenjs),
// and the office suite's rendering of each slide beside the stored screenshots, so a person can
// compare the two. Run from the repository root: node e2e/slides/make-fixtures.mjs
import PptxGenJS from 'pptxgenjs';
import { strFromU8, strToU8, unzipSync, zipSync } from 'fflate';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { SAMPLE_SLIDES } from './sample-slides.mjs';

const here = new URL('.', import.meta.url).pathname;
const snapshots = join(here, '../tests/slide-snapshots');

/** A small PNG of four coloured quadrants with a white cross, so a crop shows which part is kept. */
function quadrants(width, height) {
  const crc = (buf) => {
    let c = ~0;
    for (const b of buf) {
      c ^= b;
      for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
    return ~c >>> 0;
  };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'ascii');
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) {
      const cross = Math.abs(x - width / 2) < 6 || Math.abs(y - height / 2) < 6;
      const colour = cross
        ? [255, 255, 255]
        : [
            [
              [220, 50, 47],
              [38, 139, 210],
            ],
            [
              [133, 153, 0],
              [181, 137, 0],
            ],
          ][y < height / 2 ? 0 : 1][x < width / 2 ? 0 : 1];
      row.set(colour, 1 + x * 3);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const pres = new PptxGenJS();
pres.layout = 'LAYOUT_16x9';
pres.title = 'Slide view fixtures';
const picture = `image/png;base64,${quadrants(400, 300).toString('base64')}`;

// 1. Title
const title = pres.addSlide();
title.background = { color: 'F4F1EA' };
title.addText('Sunday Service', {
  x: 0.5, y: 1.6, w: 9, h: 1.2, fontFace: 'Lato', fontSize: 48, bold: true, color: '0B5394', align: 'center',
});
title.addText('Ellenvale Church · December 20', {
  x: 0.5, y: 2.9, w: 9, h: 0.6, fontFace: 'Lato', fontSize: 22, italic: true, color: '444444', align: 'center',
});

// 2. Two columns of text under a header band
const columns = pres.addSlide();
columns.addShape(pres.shapes.RECTANGLE, { x: 0, y: 0, w: 10, h: 0.9, fill: { color: '0B5394' } });
columns.addText('Announcements', { x: 0.4, y: 0.1, w: 9.2, h: 0.7, fontFace: 'Lato', fontSize: 28, bold: true, color: 'FFFFFF' });
columns.addText(
  [
    { text: 'Choir practice', options: { bold: true, breakLine: true } },
    { text: 'Saturday 3 pm in the hall', options: { breakLine: true } },
    { text: 'Youth group', options: { bold: true, breakLine: true } },
    { text: 'Friday 7 pm, bring a friend' },
  ],
  { x: 0.4, y: 1.2, w: 4.4, h: 3.6, fontFace: 'Lato', fontSize: 20, color: '1E2D31', valign: 'top', lineSpacingMultiple: 1.2 },
);
columns.addText(
  [
    { text: 'Offering', options: { bold: true, breakLine: true } },
    { text: 'General fund 1,250.00', options: { breakLine: true } },
    { text: 'Missions 320.00' },
  ],
  { x: 5.2, y: 1.2, w: 4.4, h: 3.6, fontFace: 'Lato', fontSize: 20, color: '1E2D31', align: 'right', valign: 'top' },
);

// 3. A cropped picture beside its caption
const cropped = pres.addSlide();
cropped.addImage({ data: picture, x: 0.5, y: 0.6, w: 4.5, h: 3.375, sizing: { type: 'crop', x: 1, y: 0.5, w: 3, h: 2.25 } });
cropped.addImage({ data: picture, x: 5.5, y: 0.6, w: 4, h: 3 });
cropped.addText('Cropped (left) and whole (right)', { x: 0.5, y: 4.3, w: 9, h: 0.6, fontFace: 'Lato', fontSize: 18, color: '333333' });

// 4. A table
const table = pres.addSlide();
table.addText('Serving roster', { x: 0.5, y: 0.3, w: 9, h: 0.7, fontFace: 'Lato', fontSize: 28, bold: true, color: '1E2D31' });
const cell = (text, bold = false) => ({ text, options: { bold } });
table.addTable(
  [
    [cell('Role', true), cell('This week', true), cell('Next week', true)],
    [cell('Usher'), cell('Anna'), cell('Ben')],
    [cell('Reader'), cell('Chloe'), cell('David')],
    [cell('Sound'), cell('Evan'), cell('Fiona')],
  ],
  { x: 0.5, y: 1.3, w: 9, colW: [3, 3, 3], fontFace: 'Lato', fontSize: 18, border: { type: 'solid', pt: 1, color: '999999' } },
);

// 5. Gradient background (written in below; the writer has no gradient backgrounds)
const gradient = pres.addSlide();
gradient.background = { color: '0B5394' };
gradient.addText('Verse of the week', { x: 0.5, y: 1.8, w: 9, h: 1, fontFace: 'Lato', fontSize: 40, bold: true, color: 'FFFFFF', align: 'center' });

// 6. Chinese text with a weekly-meetings box
const chinese = pres.addSlide();
chinese.addText('主日崇拜程序', { x: 0.5, y: 0.3, w: 9, h: 0.8, fontFace: 'Noto Sans TC', fontSize: 32, bold: true, color: '0B5394', align: 'center' });
chinese.addText('「神愛世人，甚至將他的獨生子賜給他們。」', { x: 0.5, y: 1.2, w: 9, h: 0.6, fontFace: 'Noto Serif TC', fontSize: 20, color: '333333', align: 'center' });
chinese.addText(
  [
    { text: '週二', options: { breakLine: false } },
    { text: '晚上 7:30 禱告會', options: { breakLine: true } },
    { text: '週五', options: { breakLine: false } },
    { text: '晚上 8:00 查經班', options: { breakLine: true } },
    { text: '週六', options: { breakLine: false } },
    { text: '本週暫停' },
  ],
  { x: 1.5, y: 2.2, w: 7, h: 2.4, fontFace: 'Noto Sans TC', fontSize: 22, color: '1E2D31', valign: 'top' },
);

const written = unzipSync(new Uint8Array(await pres.write({ outputType: 'uint8array' })));
const slide5 = 'ppt/slides/slide5.xml';
written[slide5] = strToU8(
  strFromU8(written[slide5]).replace(
    /<p:bg>[\s\S]*?<\/p:bg>/,
    '<p:bg><p:bgPr><a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:srgbClr val="0B5394"/></a:gs>' +
      '<a:gs pos="100000"><a:srgbClr val="F8E71C"/></a:gs></a:gsLst><a:lin ang="5400000" scaled="0"/></a:gradFill><a:effectLst/></p:bgPr></p:bg>',
  ),
);
const deckPath = join(here, 'fixtures/sample.pptx');
writeFileSync(deckPath, zipSync(written));

// The office suite's rendering of the same slides, one PNG per slide, 960 pixels wide.
const work = mkdtempSync(join(tmpdir(), 'pelorin-slides-'));
try {
  execFileSync('soffice', [`-env:UserInstallation=file://${work}/profile`, '--headless', '--convert-to', 'pdf', '--outdir', work, deckPath], { stdio: 'ignore' });
  execFileSync('pdftoppm', ['-png', '-scale-to-x', '960', '-scale-to-y', '-1', join(work, 'sample.pdf'), join(work, 'page')]);
  const pages = readdirSync(work).filter((f) => f.startsWith('page')).sort();
  pages.forEach((page, i) => renameSync(join(work, page), join(snapshots, `${SAMPLE_SLIDES[i]}-office.png`)));
} finally {
  rmSync(work, { recursive: true, force: true });
}
console.log(`wrote ${deckPath} and ${SAMPLE_SLIDES.length} office renderings`);
