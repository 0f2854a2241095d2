// DrawingML colour transforms (lumMod, lumOff, tint, shade, satMod, alpha) and the named
// colours (`a:prstClr`, `a:sysClr`), applied to `#RRGGBB`.

type Rgb = [number, number, number];

function toRgb(hex: string): Rgb {
  const n = parseInt(hex.slice(1, 7), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

function toHex([r, g, b]: Rgb): string {
  const c = (v: number) =>
    Math.round(Math.min(255, Math.max(0, v)))
      .toString(16)
      .padStart(2, '0');
  return `#${c(r)}${c(g)}${c(b)}`.toUpperCase();
}

function toHsl([r, g, b]: Rgb): Rgb {
  const [R, G, B] = [r / 255, g / 255, b / 255];
  const max = Math.max(R, G, B);
  const min = Math.min(R, G, B);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = max === R ? (G - B) / d + (G < B ? 6 : 0) : max === G ? (B - R) / d + 2 : (R - G) / d + 4;
  return [h / 6, s, l];
}

function fromHsl([h, s, l]: Rgb): Rgb {
  if (s === 0) return [l * 255, l * 255, l * 255];
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const hue = (t: number) => {
    const x = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (x < 1 / 6) return p + (q - p) * 6 * x;
    if (x < 1 / 2) return q;
    if (x < 2 / 3) return p + (q - p) * (2 / 3 - x) * 6;
    return p;
  };
  return [hue(h + 1 / 3) * 255, hue(h) * 255, hue(h - 1 / 3) * 255];
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** Applies the transform children of a colour element to `#RRGGBB`; alpha below 1 gives `#RRGGBBAA`. */
export function transformColor(hex: string, children: string): string {
  let rgb = toRgb(hex);
  let alpha = 1;
  for (const m of children.matchAll(/<a:(lumMod|lumOff|tint|shade|satMod|alpha|alphaMod)\b[^>]*\sval="(-?\d+)"/g)) {
    const v = Number(m[2]) / 100000;
    if (m[1] === 'alpha') alpha = clamp01(v);
    else if (m[1] === 'alphaMod') alpha = clamp01(alpha * v);
    else if (m[1] === 'tint') rgb = rgb.map((c) => 255 - (255 - c) * v) as Rgb;
    else if (m[1] === 'shade') rgb = rgb.map((c) => c * v) as Rgb;
    else {
      const hsl = toHsl(rgb);
      if (m[1] === 'lumMod') hsl[2] = clamp01(hsl[2] * v);
      else if (m[1] === 'lumOff') hsl[2] = clamp01(hsl[2] + v);
      else hsl[1] = clamp01(hsl[1] * v);
      rgb = fromHsl(hsl);
    }
  }
  const out = toHex(rgb);
  return alpha < 1
    ? `${out}${Math.round(alpha * 255)
        .toString(16)
        .padStart(2, '0')
        .toUpperCase()}`
    : out;
}

// The named colours office files use most; others fall back to black.
const PRESET: Record<string, string> = {
  black: '000000',
  white: 'FFFFFF',
  red: 'FF0000',
  green: '008000',
  lime: '00FF00',
  blue: '0000FF',
  yellow: 'FFFF00',
  cyan: '00FFFF',
  magenta: 'FF00FF',
  gray: '808080',
  grey: '808080',
  darkGray: 'A9A9A9',
  lightGray: 'D3D3D3',
  orange: 'FFA500',
  purple: '800080',
  navy: '000080',
  maroon: '800000',
  olive: '808000',
  teal: '008080',
  silver: 'C0C0C0',
  brown: 'A52A2A',
  pink: 'FFC0CB',
  gold: 'FFD700',
  darkBlue: '00008B',
  darkRed: '8B0000',
  darkGreen: '006400',
};

const SYSTEM: Record<string, string> = {
  windowText: '000000',
  window: 'FFFFFF',
  btnFace: 'F0F0F0',
  highlight: '0078D7',
};

/** `#RRGGBB` of a preset or system colour name. */
export function namedColor(kind: 'prstClr' | 'sysClr', value: string, lastClr?: string): string {
  if (kind === 'sysClr' && lastClr && /^[0-9A-Fa-f]{6}$/.test(lastClr)) return `#${lastClr.toUpperCase()}`;
  return `#${(kind === 'prstClr' ? PRESET[value] : SYSTEM[value]) ?? '000000'}`;
}
