// Automatic paragraph numbers (`a:buAutoNum`): the number in its scheme's digits and punctuation.

function roman(n: number): string {
  const table: [number, string][] = [
    [1000, 'm'],
    [900, 'cm'],
    [500, 'd'],
    [400, 'cd'],
    [100, 'c'],
    [90, 'xc'],
    [50, 'l'],
    [40, 'xl'],
    [10, 'x'],
    [9, 'ix'],
    [5, 'v'],
    [4, 'iv'],
    [1, 'i'],
  ];
  let out = '';
  for (const [value, digits] of table) {
    while (n >= value) {
      out += digits;
      n -= value;
    }
  }
  return out;
}

/** a, b, … z, aa, bb, … as office suites count. */
function alpha(n: number): string {
  const letter = String.fromCharCode(97 + ((n - 1) % 26));
  return letter.repeat(Math.floor((n - 1) / 26) + 1);
}

const CJK_DIGITS = '〇一二三四五六七八九';

function cjk(n: number): string {
  if (n <= 10) return n === 10 ? '十' : CJK_DIGITS[n];
  if (n < 20) return `十${CJK_DIGITS[n % 10]}`;
  if (n < 100) return `${CJK_DIGITS[Math.floor(n / 10)]}十${n % 10 ? CJK_DIGITS[n % 10] : ''}`;
  return String(n);
}

/** The label of number `n` in a scheme such as `arabicPeriod`, `romanUcParenR` or `alphaLcParenBoth`. */
export function autoNumber(scheme: string, n: number): string {
  const m = /^(arabic|romanUc|romanLc|alphaUc|alphaLc|ea1ChsPeriod|ea1ChtPeriod|circleNumDbPlain)(.*)$/.exec(scheme);
  const kind = m?.[1] ?? 'arabic';
  const punctuation = m?.[2] ?? 'Period';
  let digits: string;
  if (kind === 'romanUc') digits = roman(n).toUpperCase();
  else if (kind === 'romanLc') digits = roman(n);
  else if (kind === 'alphaUc') digits = alpha(n).toUpperCase();
  else if (kind === 'alphaLc') digits = alpha(n);
  else if (kind.startsWith('ea1')) return `${cjk(n)}.`;
  else if (kind === 'circleNumDbPlain') return n >= 1 && n <= 20 ? String.fromCharCode(0x2460 + n - 1) : String(n);
  else digits = String(n);
  if (punctuation === 'ParenR') return `${digits})`;
  if (punctuation === 'ParenBoth') return `(${digits})`;
  if (punctuation === 'Minus') return `- ${digits} -`;
  if (punctuation === 'Plain') return digits;
  return `${digits}.`;
}
