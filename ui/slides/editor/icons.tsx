// Toolbar icons drawn as lines, so they show whatever fonts the machine has.
const LINES: Record<string, [number, number][]> = {
  alignLeft: [
    [2, 14],
    [2, 10],
    [2, 14],
    [2, 8],
  ],
  alignCenter: [
    [2, 14],
    [4, 12],
    [2, 14],
    [5, 11],
  ],
  alignRight: [
    [2, 14],
    [6, 14],
    [2, 14],
    [8, 14],
  ],
  alignJustify: [
    [2, 14],
    [2, 14],
    [2, 14],
    [2, 14],
  ],
};

export type IconName = keyof typeof LINES | 'picture' | 'find' | 'painter';

export function Icon({ name }: { name: IconName }) {
  const lines = LINES[name];
  return (
    <svg
      width="16"
      height="16"
      viewBox="0 0 16 16"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.5"
    >
      {lines?.map(([from, to], i) => (
        <line key={i} x1={from} x2={to} y1={3 + i * 3.5} y2={3 + i * 3.5} />
      ))}
      {name === 'picture' && (
        <>
          <rect x="1.5" y="2.5" width="13" height="11" rx="1" />
          <path d="M2 12l4-4 3 3 2-2 3 3" />
          <circle cx="11" cy="6" r="1.2" />
        </>
      )}
      {name === 'painter' && (
        <>
          <rect x="2" y="2" width="10" height="4" rx="1" />
          <path d="M12 4h2v4H8v2" />
          <rect x="6.5" y="10" width="3" height="5" rx="0.5" />
        </>
      )}
      {name === 'find' && (
        <>
          <circle cx="7" cy="7" r="4.5" />
          <line x1="10.5" y1="10.5" x2="14.5" y2="14.5" />
        </>
      )}
    </svg>
  );
}
