import { useCallback, useMemo, useState } from 'react';
import { messageForFailure } from '../api';
import { useTranslate, type MessageKey, type MessageValues } from '../i18n';
import { BulletinsTab } from './BulletinsTab';
import type { StatusLines } from './statusLines';
import { UsersTab } from './UsersTab';
import './admin.css';

type AdminTab = 'bulletins' | 'users';

const TABS = [
  ['bulletins', 'admin.tabBulletins'],
  ['users', 'admin.tabUsers'],
] as const;

export function AdminScreen() {
  const t = useTranslate();
  const [tab, setTab] = useState<AdminTab>('bulletins');
  const [failure, setFailure] = useState<{ error: unknown; fallbackCode: string } | null>(null);
  const [success, setSuccess] = useState<{ key: MessageKey; values?: MessageValues } | null>(null);

  // Stable across changes of language: the tabs load their lists when these change, and a
  // new language must only reword the screen, not fetch the lists again over a user's edit.
  const clear = useCallback(() => {
    setFailure(null);
    setSuccess(null);
  }, []);
  const fail = useCallback((error: unknown, fallbackCode: string) => setFailure({ error, fallbackCode }), []);
  const succeed = useCallback((key: MessageKey, values?: MessageValues) => setSuccess({ key, values }), []);
  const lines = useMemo<StatusLines>(() => ({ clear, fail, succeed }), [clear, fail, succeed]);
  const error = failure && messageForFailure(failure.error, failure.fallbackCode, t);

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
          {t(success.key, success.values)}
        </p>
      )}
      <section role="tabpanel" id={`admin-panel-${tab}`} aria-labelledby={`admin-tab-${tab}`}>
        {tab === 'bulletins' ? <BulletinsTab lines={lines} /> : <UsersTab lines={lines} />}
      </section>
    </div>
  );
}
