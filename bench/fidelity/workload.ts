// Reads every shown slide of a deck into the render model and returns the text the model holds
// (runs, bullets and table cells) with the time each read took.
import {
  listSlides,
  OpenPackage,
  setImageHandles,
} from "../../ui/presentation/index";
import { readSlideModel } from "../../ui/slides/reader";
import type { Layer } from "../../ui/slides/model";

export interface SlideText {
  readonly slidePath: string;
  readonly text: string;
  readonly ms: number;
}

function layerText(layer: Layer): string {
  if (layer.kind === "table")
    return layer.rows.flatMap((r) => r.cells.map((c) => c.text)).join(" ");
  if (layer.kind !== "shape") return "";
  return layer.paragraphs
    .map((p) => (p.bullet?.text ?? "") + p.runs.map((r) => r.text).join(""))
    .join("\n");
}

export function deckTexts(bytes: Uint8Array): SlideText[] {
  setImageHandles({ create: () => "blob:bench", revoke: () => undefined });
  const pkg = OpenPackage.fromBytes(bytes);
  return listSlides(pkg)
    .filter((s) => !/<p:sld\b[^>]*\sshow="0"/.test(pkg.text(s.slidePath) ?? ""))
    .map((s) => {
      const start = performance.now();
      const model = readSlideModel(pkg, s.slidePath);
      const ms = performance.now() - start;
      return {
        slidePath: s.slidePath,
        text: model.layers.map(layerText).join("\n"),
        ms,
      };
    });
}
