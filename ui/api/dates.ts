// The Sunday a new bulletin is for: the coming Sunday in local time (today on a Sunday),
// moved on by a week while a bulletin already has that date.
export function isoLocalDate(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function comingSunday(now: Date = new Date()): Date {
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  day.setDate(day.getDate() + ((7 - day.getDay()) % 7));
  return day;
}

export function nextFreeSunday(takenDates: Iterable<string>, now: Date = new Date()): string {
  const taken = new Set(takenDates);
  const day = comingSunday(now);
  while (taken.has(isoLocalDate(day))) day.setDate(day.getDate() + 7);
  return isoLocalDate(day);
}
