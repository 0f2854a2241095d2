// Filtering the bulletin list of the administration screen.
export interface BulletinListItem {
  id: string;
  serviceDate: string;
  status: string;
  scriptureBook: string;
  scriptureReference: string;
  updatedAt: string;
}

export interface BulletinFilters {
  year: string; // 'all' or a four-digit year
  month: string; // 'all' or '1'…'12'
  status: string; // 'all' or a status text
  text: string;
}

export const NO_FILTERS: BulletinFilters = { year: 'all', month: 'all', status: 'all', text: '' };

const str = (value: unknown): string => (value === undefined || value === null ? '' : String(value));

export function restoreBulletinItem(value: unknown): BulletinListItem | null {
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  if (!str(raw.id)) return null;
  return {
    id: str(raw.id),
    serviceDate: str(raw.serviceDate),
    status: str(raw.status),
    scriptureBook: str(raw.scriptureBook),
    scriptureReference: str(raw.scriptureReference),
    updatedAt: str(raw.updatedAt),
  };
}

// Year and month of a YYYY-MM-DD date with a real month; null otherwise.
function yearMonthOf(serviceDate: string): { year: string; month: number } | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(serviceDate.trim());
  if (!match) return null;
  const month = Number(match[2]);
  return month >= 1 && month <= 12 ? { year: match[1], month } : null;
}

export function yearOptions(items: readonly BulletinListItem[]): string[] {
  const years = new Set<string>();
  for (const item of items) {
    const parsed = yearMonthOf(item.serviceDate);
    if (parsed) years.add(parsed.year);
  }
  return [...years].sort((a, b) => Number(b) - Number(a));
}

export function statusOptions(items: readonly BulletinListItem[]): string[] {
  return [...new Set(items.map((item) => item.status.trim()).filter(Boolean))].sort();
}

export function hasFilters(filters: BulletinFilters): boolean {
  return filters.year !== 'all' || filters.month !== 'all' || filters.status !== 'all' || filters.text !== '';
}

export function filterBulletins(items: readonly BulletinListItem[], filters: BulletinFilters): BulletinListItem[] {
  const needle = filters.text.trim().toLowerCase();
  return items.filter((item) => {
    if (filters.year !== 'all' || filters.month !== 'all') {
      const parsed = yearMonthOf(item.serviceDate);
      if (!parsed) return false;
      if (filters.year !== 'all' && parsed.year !== filters.year) return false;
      if (filters.month !== 'all' && parsed.month !== Number(filters.month)) return false;
    }
    if (filters.status !== 'all' && item.status.trim() !== filters.status) return false;
    if (!needle) return true;
    return (
      item.serviceDate.includes(needle) ||
      [item.status, item.scriptureBook, item.scriptureReference].some((field) => field.toLowerCase().includes(needle))
    );
  });
}
