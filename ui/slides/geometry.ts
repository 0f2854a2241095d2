// Outlines of shapes as SVG paths in the shape's own points (w × h): the preset shapes people
// use, with their adjust values, and custom geometry (`a:custGeom`). Rectangles give undefined:
// the view draws them as boxes.
import { attr, findElement, findElements } from '../presentation';

type Adjust = (name: string, fallback: number) => number;

const f = (n: number) => Math.round(n * 100) / 100;

function polygon(points: readonly (readonly [number, number])[]): string {
  return points.map(([x, y], i) => `${i ? 'L' : 'M'}${f(x)} ${f(y)}`).join(' ') + ' Z';
}

function ellipse(cx: number, cy: number, rx: number, ry: number): string {
  return `M${f(cx - rx)} ${f(cy)} A${f(rx)} ${f(ry)} 0 1 0 ${f(cx + rx)} ${f(cy)} A${f(rx)} ${f(ry)} 0 1 0 ${f(cx - rx)} ${f(cy)} Z`;
}

function regular(sides: number, w: number, h: number, start = -Math.PI / 2): [number, number][] {
  return Array.from({ length: sides }, (_, i) => {
    const a = start + (i * 2 * Math.PI) / sides;
    return [w / 2 + (w / 2) * Math.cos(a), h / 2 + (h / 2) * Math.sin(a)];
  });
}

function star(points: number, inner: number, w: number, h: number): [number, number][] {
  return Array.from({ length: points * 2 }, (_, i) => {
    const a = -Math.PI / 2 + (i * Math.PI) / points;
    const r = i % 2 ? inner : 1;
    return [w / 2 + (w / 2) * r * Math.cos(a), h / 2 + (h / 2) * r * Math.sin(a)];
  });
}

/** A right-pointing block arrow in a w × h box, turned for the other directions. */
function arrow(w: number, h: number, a1: number, a2: number): [number, number][] {
  const shaft = (h * a1) / 2;
  const head = Math.min(w, h * a2);
  return [
    [0, h / 2 - shaft],
    [w - head, h / 2 - shaft],
    [w - head, 0],
    [w, h / 2],
    [w - head, h],
    [w - head, h / 2 + shaft],
    [0, h / 2 + shaft],
  ];
}

type Preset = (w: number, h: number, adj: Adjust) => string;
const ss = (w: number, h: number) => Math.min(w, h);

const PRESETS: Record<string, Preset> = {
  ellipse: (w, h) => ellipse(w / 2, h / 2, w / 2, h / 2),
  roundRect: (w, h, adj) => {
    const r = (ss(w, h) * adj('adj', 16667)) / 100000;
    return `M${f(r)} 0 H${f(w - r)} Q${f(w)} 0 ${f(w)} ${f(r)} V${f(h - r)} Q${f(w)} ${f(h)} ${f(w - r)} ${f(h)} H${f(r)} Q0 ${f(h)} 0 ${f(h - r)} V${f(r)} Q0 0 ${f(r)} 0 Z`;
  },
  snip1Rect: (w, h, adj) => {
    const s = (ss(w, h) * adj('adj', 16667)) / 100000;
    return polygon([
      [0, 0],
      [w - s, 0],
      [w, s],
      [w, h],
      [0, h],
    ]);
  },
  triangle: (w, h, adj) =>
    polygon([
      [(w * adj('adj', 50000)) / 100000, 0],
      [w, h],
      [0, h],
    ]),
  rtTriangle: (w, h) =>
    polygon([
      [0, 0],
      [w, h],
      [0, h],
    ]),
  diamond: (w, h) =>
    polygon([
      [w / 2, 0],
      [w, h / 2],
      [w / 2, h],
      [0, h / 2],
    ]),
  parallelogram: (w, h, adj) => {
    const x = (ss(w, h) * adj('adj', 25000)) / 100000;
    return polygon([
      [x, 0],
      [w, 0],
      [w - x, h],
      [0, h],
    ]);
  },
  trapezoid: (w, h, adj) => {
    const x = (ss(w, h) * adj('adj', 25000)) / 100000;
    return polygon([
      [x, 0],
      [w - x, 0],
      [w, h],
      [0, h],
    ]);
  },
  pentagon: (w, h) => polygon(regular(5, w, h)),
  hexagon: (w, h, adj) => {
    const x = (ss(w, h) * adj('adj', 25000)) / 100000;
    return polygon([
      [x, 0],
      [w - x, 0],
      [w, h / 2],
      [w - x, h],
      [x, h],
      [0, h / 2],
    ]);
  },
  octagon: (w, h, adj) => {
    const x = (ss(w, h) * adj('adj', 29289)) / 100000;
    return polygon([
      [x, 0],
      [w - x, 0],
      [w, x],
      [w, h - x],
      [w - x, h],
      [x, h],
      [0, h - x],
      [0, x],
    ]);
  },
  star4: (w, h) => polygon(star(4, 0.25, w, h)),
  star5: (w, h) => polygon(star(5, 0.382, w, h)),
  star6: (w, h) => polygon(star(6, 0.5, w, h)),
  star8: (w, h) => polygon(star(8, 0.6, w, h)),
  rightArrow: (w, h, adj) => polygon(arrow(w, h, adj('adj1', 50000) / 100000, adj('adj2', 50000) / 100000)),
  leftArrow: (w, h, adj) =>
    polygon(arrow(w, h, adj('adj1', 50000) / 100000, adj('adj2', 50000) / 100000).map(([x, y]) => [w - x, y])),
  downArrow: (w, h, adj) =>
    polygon(arrow(h, w, adj('adj1', 50000) / 100000, adj('adj2', 50000) / 100000).map(([x, y]) => [y, x])),
  upArrow: (w, h, adj) =>
    polygon(arrow(h, w, adj('adj1', 50000) / 100000, adj('adj2', 50000) / 100000).map(([x, y]) => [y, h - x])),
  chevron: (w, h, adj) => {
    const x = (ss(w, h) * adj('adj', 50000)) / 100000;
    return polygon([
      [0, 0],
      [w - x, 0],
      [w, h / 2],
      [w - x, h],
      [0, h],
      [x, h / 2],
    ]);
  },
  homePlate: (w, h, adj) => {
    const x = (ss(w, h) * adj('adj', 50000)) / 100000;
    return polygon([
      [0, 0],
      [w - x, 0],
      [w, h / 2],
      [w - x, h],
      [0, h],
    ]);
  },
  plus: (w, h, adj) => {
    const x = (ss(w, h) * adj('adj', 25000)) / 100000;
    return polygon([
      [x, 0],
      [w - x, 0],
      [w - x, x],
      [w, x],
      [w, h - x],
      [w - x, h - x],
      [w - x, h],
      [x, h],
      [x, h - x],
      [0, h - x],
      [0, x],
      [x, x],
    ]);
  },
  heart: (w, h) =>
    `M${f(w / 2)} ${f(h / 4)} C${f(w * 0.6)} ${f(-h / 12)} ${f(w * 1.15)} ${f(h / 8)} ${f(w / 2)} ${f(h)} ` +
    `C${f(-w * 0.15)} ${f(h / 8)} ${f(w * 0.4)} ${f(-h / 12)} ${f(w / 2)} ${f(h / 4)} Z`,
  donut: (w, h, adj) => {
    const d = (ss(w, h) * adj('adj', 25000)) / 100000;
    return `${ellipse(w / 2, h / 2, w / 2, h / 2)} ${ellipse(w / 2, h / 2, Math.max(0, w / 2 - d), Math.max(0, h / 2 - d))}`;
  },
  wedgeRectCallout: (w, h, adj) => {
    const tx = w / 2 + (w * adj('adj1', -20833)) / 100000;
    const ty = h / 2 + (h * adj('adj2', 62500)) / 100000;
    return polygon([
      [0, 0],
      [w, 0],
      [w, h],
      [w * 0.583, h],
      [tx, ty],
      [w * 0.333, h],
      [0, h],
    ]);
  },
  cloud: (w, h) => ellipse(w / 2, h / 2, w / 2, h / 2),
  leftBracket: (w, h) => `M${f(w)} 0 Q0 0 0 ${f(h / 10)} V${f(h * 0.9)} Q0 ${f(h)} ${f(w)} ${f(h)}`,
  rightBracket: (w, h) => `M0 0 Q${f(w)} 0 ${f(w)} ${f(h / 10)} V${f(h * 0.9)} Q${f(w)} ${f(h)} 0 ${f(h)}`,
  leftBrace: (w, h) =>
    `M${f(w)} 0 Q${f(w / 2)} 0 ${f(w / 2)} ${f(h / 10)} V${f(h * 0.4)} Q${f(w / 2)} ${f(h / 2)} 0 ${f(h / 2)} Q${f(w / 2)} ${f(h / 2)} ${f(w / 2)} ${f(h * 0.6)} V${f(h * 0.9)} Q${f(w / 2)} ${f(h)} ${f(w)} ${f(h)}`,
  rightBrace: (w, h) =>
    `M0 0 Q${f(w / 2)} 0 ${f(w / 2)} ${f(h / 10)} V${f(h * 0.4)} Q${f(w / 2)} ${f(h / 2)} ${f(w)} ${f(h / 2)} Q${f(w / 2)} ${f(h / 2)} ${f(w / 2)} ${f(h * 0.6)} V${f(h * 0.9)} Q${f(w / 2)} ${f(h)} 0 ${f(h)}`,
  bentConnector2: (w, h) => `M0 0 H${f(w)} V${f(h)}`,
  bentConnector3: (w, h, adj) => {
    const x = (w * adj('adj1', 50000)) / 100000;
    return `M0 0 H${f(x)} V${f(h)} H${f(w)}`;
  },
  curvedConnector3: (w, h) => `M0 0 C${f(w / 2)} 0 ${f(w / 2)} ${f(h)} ${f(w)} ${f(h)}`,
};

PRESETS.flowChartDecision = PRESETS.diamond;
PRESETS.flowChartTerminator = (w, h) => PRESETS.roundRect(w, h, () => 50000);
PRESETS.flowChartConnector = PRESETS.ellipse;
PRESETS.flowChartAlternateProcess = PRESETS.roundRect;
PRESETS.round2SameRect = PRESETS.roundRect;
PRESETS.snip2SameRect = PRESETS.snip1Rect;
PRESETS.notchedRightArrow = PRESETS.rightArrow;
PRESETS.wedgeRoundRectCallout = PRESETS.wedgeRectCallout;
PRESETS.wedgeEllipseCallout = PRESETS.ellipse;

/** The presets drawn as straight lines from corner to corner. */
export const LINE_PRESETS = new Set(['line', 'straightConnector1', 'lineInv']);

function adjustments(prstGeom: string): Adjust {
  const values = new Map<string, number>();
  for (const gd of prstGeom.matchAll(/<a:gd\b[^>]*>/g)) {
    const name = attr(gd[0], 'name');
    const value = /^val\s+(-?\d+)/.exec(attr(gd[0], 'fmla') ?? '')?.[1];
    if (name && value !== undefined) values.set(name, Number(value));
  }
  return (name, fallback) => values.get(name) ?? fallback;
}

const ANGLE = 60000;

/** Custom geometry paths scaled into w × h points. */
function customPath(custGeom: string, w: number, h: number): string | undefined {
  const out: string[] = [];
  for (const path of findElements(custGeom, 'a:path')) {
    const tag = /<a:path\b[^>]*>/.exec(path.text)?.[0] ?? '';
    const sx = w / (Number(attr(tag, 'w')) || w * 12700 || 1);
    const sy = h / (Number(attr(tag, 'h')) || h * 12700 || 1);
    let x = 0;
    let y = 0;
    const pt = (p: string) => [Number(attr(p, 'x')) * sx, Number(attr(p, 'y')) * sy];
    for (const m of path.text.matchAll(
      /<a:(moveTo|lnTo|cubicBezTo|quadBezTo|arcTo|close)\b[^>]*?(?:\/>|>([\s\S]*?)<\/a:\1>)/g,
    )) {
      const pts = [...(m[2] ?? '').matchAll(/<a:pt\b[^>]*>/g)].map((p) => pt(p[0]));
      if (m[1] === 'close') out.push('Z');
      else if (m[1] === 'arcTo') {
        const rx = Number(attr(m[0], 'wR')) * sx;
        const ry = Number(attr(m[0], 'hR')) * sy;
        const st = ((Number(attr(m[0], 'stAng')) || 0) / ANGLE) * (Math.PI / 180);
        const sw = ((Number(attr(m[0], 'swAng')) || 0) / ANGLE) * (Math.PI / 180);
        const cx = x - rx * Math.cos(st);
        const cy = y - ry * Math.sin(st);
        x = cx + rx * Math.cos(st + sw);
        y = cy + ry * Math.sin(st + sw);
        out.push(`A${f(rx)} ${f(ry)} 0 ${Math.abs(sw) > Math.PI ? 1 : 0} ${sw > 0 ? 1 : 0} ${f(x)} ${f(y)}`);
      } else if (pts.length) {
        const letter = { moveTo: 'M', lnTo: 'L', cubicBezTo: 'C', quadBezTo: 'Q' }[m[1]];
        out.push(letter + pts.map(([px, py]) => `${f(px)} ${f(py)}`).join(' '));
        [x, y] = pts[pts.length - 1];
      }
    }
  }
  return out.length ? out.join(' ') : undefined;
}

/** The outline of a shape's geometry in w × h points, or undefined for a plain rectangle. */
export function geometryPath(spPr: string, w: number, h: number): string | undefined {
  const custom = findElement(spPr, 'a:custGeom');
  if (custom) return customPath(custom.text, w, h);
  const prstGeom = findElement(spPr, 'a:prstGeom')?.text;
  const preset = prstGeom ? attr(prstGeom, 'prst') : undefined;
  if (!preset || !PRESETS[preset]) return undefined;
  return PRESETS[preset](w, h, adjustments(prstGeom!));
}
