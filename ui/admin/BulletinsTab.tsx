import { useCallback, useEffect, useMemo, useState } from 'react';
import { nextFreeSunday } from '../api';
import { useLanguage, useTranslate } from '../i18n';
import type { StatusLines } from './statusLines';
import { createBulletin, deleteBulletin, listBulletins } from './adminApi';
import {
  filterBulletins,
  hasFilters,
  NO_FILTERS,
  statusOptions,
  yearOptions,
  type BulletinFilters,
  type BulletinListItem,
} from './bulletinFilters';
import { formatTime } from './dates';

const MONTHS = Array.from({ length: 12 }, (_, i) => String(i + 1));

export function BulletinsTab({ lines }: { lines: StatusLines }) {
  const t = useTranslate();
  const language = useLanguage();
  const [items, setItems] = useState<BulletinListItem[]>([]);
  const [loading, setLoading] = useState(true);
  const [filters, setFilters] = useState<BulletinFilters>(NO_FILTERS);
  const [creating, setCreating] = useState(false);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  const { clear, fail, succeed } = lines;

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setItems(await listBulletins());
    } catch (failure) {
      fail(failure, 'load_failed');
    } finally {
      setLoading(false);
    }
  }, [fail]);

  useEffect(() => {
    clear();
    void load();
  }, [clear, load]);

  const shown = useMemo(() => filterBulletins(items, filters), [items, filters]);
  const setFilter = (name: keyof BulletinFilters) => (event: { target: { value: string } }) =>
    setFilters((current) => ({ ...current, [name]: event.target.value }));

  const create = async () => {
    clear();
    setCreating(true);
    try {
      const date = nextFreeSunday(items.map((item) => item.serviceDate));
      await createBulletin(date);
      succeed('admin.bulletinCreated', { date });
      await load();
    } catch (failure) {
      fail(failure, 'create_failed');
    } finally {
      setCreating(false);
    }
  };

  const remove = async (item: BulletinListItem) => {
    if (!window.confirm(t('admin.deleteBulletinConfirm', { date: item.serviceDate }))) return;
    clear();
    setDeletingId(item.id);
    try {
      await deleteBulletin(item.id);
      succeed('admin.bulletinDeleted', { date: item.serviceDate });
      await load();
    } catch (failure) {
      fail(failure, 'delete_failed');
    } finally {
      setDeletingId(null);
    }
  };

  if (loading && items.length === 0) {
    return (
      <p role="status" aria-busy="true" className="screen-status">
        {t('admin.bulletinsLoading')}
      </p>
    );
  }

  return (
    <div className="stack">
      <p className="muted">{t('admin.bulletinsIntro')}</p>
      <div className="cluster admin-toolbar">
        <div role="group" aria-label={t('admin.bulletinsFilters')} className="cluster admin-filters">
          <label className="field">
            <span>{t('admin.filterYear')}</span>
            <select className="input" value={filters.year} onChange={setFilter('year')}>
              <option value="all">{t('admin.filterAllYears')}</option>
              {yearOptions(items).map((year) => (
                <option key={year} value={year}>
                  {t('admin.filterYearOption', { year })}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>{t('admin.filterMonth')}</span>
            <select className="input" value={filters.month} onChange={setFilter('month')}>
              <option value="all">{t('admin.filterAllMonths')}</option>
              {MONTHS.map((month) => (
                <option key={month} value={month}>
                  {t(`admin.month.${month}`)}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>{t('admin.filterStatus')}</span>
            <select className="input" value={filters.status} onChange={setFilter('status')}>
              <option value="all">{t('admin.filterAllStatuses')}</option>
              {statusOptions(items).map((status) => (
                <option key={status} value={status}>
                  {status}
                </option>
              ))}
            </select>
          </label>
          <input
            type="search"
            className="input admin-filter-text"
            placeholder={t('admin.bulletinsFilterPlaceholder')}
            aria-label={t('admin.tableFilterPlaceholder')}
            value={filters.text}
            onChange={setFilter('text')}
          />
          {hasFilters(filters) && (
            <button type="button" className="button" onClick={() => setFilters(NO_FILTERS)}>
              {t('admin.clearFilters')}
            </button>
          )}
        </div>
        <button type="button" className="button button--primary" disabled={creating} onClick={create}>
          {creating ? t('admin.bulletinCreating') : t('admin.bulletinCreate')}
        </button>
      </div>
      {shown.length === 0 ? (
        <p className="muted admin-empty">{t(items.length === 0 ? 'admin.bulletinsEmpty' : 'admin.tableNoMatches')}</p>
      ) : (
        <div className="admin-table-wrap">
          <table className="admin-table">
            <thead>
              <tr>
                <th>{t('admin.colServiceDate')}</th>
                <th>{t('admin.colStatus')}</th>
                <th>{t('admin.colScripture')}</th>
                <th>{t('admin.colUpdated')}</th>
                <th>{t('admin.colActions')}</th>
              </tr>
            </thead>
            <tbody>
              {shown.map((item) => {
                const scripture = [item.scriptureBook, item.scriptureReference].filter(Boolean).join(' ');
                return (
                  <tr key={item.id}>
                    <td>
                      <strong>{item.serviceDate}</strong>
                    </td>
                    <td>{item.status.trim() ? <span className="badge">{item.status}</span> : '—'}</td>
                    <td>{scripture || '—'}</td>
                    <td>{item.updatedAt ? formatTime(item.updatedAt, language) : '—'}</td>
                    <td className="admin-actions">
                      <a className="button" href={`#/bulletin?id=${encodeURIComponent(item.id)}`}>
                        {t('admin.openBulletin')}
                      </a>
                      <button
                        type="button"
                        className="button button--danger"
                        disabled={deletingId === item.id}
                        onClick={() => remove(item)}
                      >
                        {deletingId === item.id ? t('admin.deleting') : t('admin.delete')}
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      <p className="muted admin-count">{t('admin.tableFilteredCount', { shown: shown.length, total: items.length })}</p>
    </div>
  );
}
