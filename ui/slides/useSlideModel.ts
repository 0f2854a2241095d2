// The model a view shows: at once when it is ready (the package already open), else once read;
// a read finished after the view moved on is ignored. The shown model is kept from release.
import { useEffect, useMemo, useState } from 'react';
import type { PptxSource } from '../presentation';
import { loadSlideModel, peekSlideModel, retainSlideModel } from './cache';
import type { RenderModel } from './model';

export function useSlideModel(pptx: PptxSource | null | undefined, path: string | undefined, xml: string | undefined) {
  const ready = useMemo(() => (pptx && path ? peekSlideModel(pptx, path, xml) : undefined), [pptx, path, xml]);
  const [read, setRead] = useState<{ pptx: PptxSource; path: string; xml?: string; model: RenderModel }>();
  useEffect(() => {
    if (!pptx || !path || ready) return;
    let current = true;
    void loadSlideModel(pptx, path, xml).then((model) => {
      if (current) setRead({ pptx, path, xml, model });
    });
    return () => {
      current = false;
    };
  }, [pptx, path, xml, ready]);
  useEffect(() => (pptx && path ? retainSlideModel(pptx, path, xml) : undefined), [pptx, path, xml]);
  if (ready) return ready;
  return read && read.pptx === pptx && read.path === path && read.xml === xml ? read.model : undefined;
}
