import { useCallback, useState } from 'react';
import { messageForFailure } from '../api';
import { useTranslate } from '../i18n';
import { BulletinsTab } from './BulletinsTab';
import type { StatusLines } from './statusLines';
import { UsersTab } from './UsersTab';
import './admin.css';

export type AdminTab = 'bulletins' | 'users';

const TABS = [
  ['bulletins', 'admin.tabBulletins'],
  ['users', 'admin.tabUsers'],
] as const;

export function AdminScreen() {
  const t = useTranslate();
  const [tab, setTab] = useState<AdminTab>('bulletins');
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');

  const clear = useCallback(() => {
    setError('');
    setSuccess('');
  }, []);
  const fail = useCallback(
    (failure: unknown, fallbackCode: string) => setError(messageForFailure(failure, fallbackCode, t)),
    [t],
  );
  const lines: StatusLines = { clear, fail, succeed: setSuccess };

  return (
    <div className="page stack admin-screen">
      <h1>{t('admin.title')}</h1>
      <p className="muted">{t('admin.manageIntro')}</p>
      <div role="tablist" aria-label={t('admin.tabs')} className="admin-tabs">
        {TABS.map(([id, label]) => (
          <button
            key={id}
            id={`admin-tab-${id}`}
            type="button"
            role="tab"
            aria-selected={tab === id}
            aria-controls={`admin-panel-${id}`}
            className="tab"
            onClick={() => setTab(id)}
          >
            {t(label)}
          </button>
        ))}
      </div>
      {error && (
        <p role="alert" className="error-text admin-line">
          {error}
        </p>
      )}
      {success && (
        <p role="status" className="admin-success admin-line">
          {success}
        </p>
      )}
      <section role="tabpanel" id={`admin-panel-${tab}`} aria-labelledby={`admin-tab-${tab}`}>
        {tab === 'bulletins' ? <BulletinsTab lines={lines} /> : <UsersTab lines={lines} />}
      </section>
    </div>
  );
}
