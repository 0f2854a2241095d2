// Faces shipped for slides, loaded the first time a slide names them. The interface's own faces
// (Lato, Noto Sans TC, Noto Serif TC) come with the theme; these are only for slides.
import { loadFonts } from '../theme';
import type { RenderModel } from './model';
import { fontStack } from './layout';

const LOADERS: Record<string, () => Promise<unknown>> = {
  'roboto slab': () =>
    Promise.all([import('@fontsource/roboto-slab/latin-400.css'), import('@fontsource/roboto-slab/latin-700.css')]),
  'lexend deca': () =>
    Promise.all([import('@fontsource/lexend-deca/latin-400.css'), import('@fontsource/lexend-deca/latin-700.css')]),
  'great vibes': () => import('@fontsource/great-vibes/latin-400.css'),
  'source sans 3': () =>
    Promise.all([
      import('@fontsource/source-sans-3/latin-400.css'),
      import('@fontsource/source-sans-3/latin-700.css'),
      import('@fontsource/source-sans-3/latin-400-italic.css'),
    ]),
  carlito: () =>
    Promise.all([
      import('@fontsource/carlito/latin-400.css'),
      import('@fontsource/carlito/latin-700.css'),
      import('@fontsource/carlito/latin-400-italic.css'),
    ]),
  // The interface faces: already there once the interface has loaded its fonts.
  lato: loadFonts,
  'noto sans tc': loadFonts,
  'noto serif tc': loadFonts,
};

const loaded = new Map<string, Promise<unknown>>();

/** The shipped faces a model's text asks for (its typefaces and their stand-ins). */
export function facesOf(model: RenderModel): string[] {
  const faces = new Set<string>();
  for (const layer of model.layers) {
    if (layer.kind !== 'shape') continue;
    for (const p of layer.paragraphs)
      for (const r of p.runs)
        for (const f of fontStack(r.fontFamily)) if (LOADERS[f.toLowerCase()]) faces.add(f.toLowerCase());
  }
  return [...faces];
}

/** Loads the style sheets of the shipped faces a model uses; the faces themselves load on first use. */
export function loadSlideFonts(model: RenderModel): Promise<void> {
  const waits = facesOf(model).map((face) => {
    let pending = loaded.get(face);
    if (!pending) {
      pending = LOADERS[face]().catch(() => loaded.delete(face));
      loaded.set(face, pending);
    }
    return pending;
  });
  return Promise.all(waits).then(() => undefined);
}
