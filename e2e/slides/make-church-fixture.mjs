// Writes fixtures/church.pptx: the church's template deck composed for the fully filled sample
// bulletin, kept as bytes so the screenshots follow this deck and not later template edits;
// and the office suite's rendering of the slides the screenshots show. Rerun after a template
// change and look at both renderings again. From the repository root:
//   node e2e/slides/make-church-fixture.mjs
import { createServer } from 'vite';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { CHURCH_SLIDES } from './sample-slides.mjs';

const root = new URL('../..', import.meta.url).pathname;
const here = new URL('.', import.meta.url).pathname;
const server = await createServer({ root, configFile: false, logLevel: 'error', server: { middlewareMode: true } });
try {
  const load = (path) => server.ssrLoadModule(path);
  const { richSampleBulletin } = await load('/ui/presentation/fixtures/richBulletin.ts');
  const { richSampleDeps } = await load('/ui/presentation/testing/composition.ts');
  const { buildBulletinDownload } = await load('/ui/presentation/compose/build.ts');
  const { buildDeckPlan } = await load('/ui/presentation/deckPlan.ts');
  const { announcementsWithSlides } = await load('/ui/presentation/compose/selection.ts');
  const bulletin = richSampleBulletin();
  const deck = await buildBulletinDownload(bulletin, richSampleDeps(), 'full');
  const plan = await buildDeckPlan(deck, announcementsWithSlides(bulletin).map((a) => a.id));
  const deckPath = join(here, 'fixtures/church.pptx');
  writeFileSync(deckPath, deck.bytes);
  const positions = CHURCH_SLIDES.map(({ section }) => plan.slides.find((s) => s.sectionId === section).index);
  console.log(CHURCH_SLIDES.map(({ name }, i) => `${name}: slide ${positions[i]}`).join(', '));

  const work = mkdtempSync(join(tmpdir(), 'pelorin-church-'));
  try {
    execFileSync('soffice', [`-env:UserInstallation=file://${work}/profile`, '--headless', '--convert-to', 'pdf', '--outdir', work, deckPath], { stdio: 'ignore' });
    CHURCH_SLIDES.forEach(({ name }, i) => {
      const page = String(positions[i]);
      execFileSync('pdftoppm', ['-png', '-f', page, '-l', page, '-singlefile', '-scale-to-x', '960', '-scale-to-y', '-1', join(work, 'church.pdf'), join(work, name)]);
      renameSync(join(work, `${name}.png`), join(here, '../tests/slide-snapshots', `church-${name}-office.png`));
    });
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
} finally {
  await server.close();
}
