// Songs to start from before a search: what was added or searched most recently.
import { useEffect, useState, type ReactNode } from 'react';
import { useTranslate, type MessageKey } from '../../i18n';
import { trending } from '../api';
import type { SearchResult } from '../search';

const SCOPES: Record<string, MessageKey> = { today: 'playlists.trendingToday', all_time: 'playlists.trendingAllTime' };

export function Recommendations(props: { card(result: SearchResult): ReactNode }) {
  const t = useTranslate();
  const [answer, setAnswer] = useState<{ songs: SearchResult[]; scope: string } | null | 'loading'>('loading');
  useEffect(() => {
    let current = true;
    trending()
      .then((a) => current && setAnswer(a))
      .catch(() => current && setAnswer(null));
    return () => {
      current = false;
    };
  }, []);
  if (answer === 'loading') {
    return (
      <p className="muted" role="status">
        <span className="spinner" aria-hidden="true" /> {t('playlists.trendingLoading')}
      </p>
    );
  }
  if (!answer || answer.songs.length === 0) return null;
  return (
    <section className="stack">
      <h3>{t('playlists.trendingTitle')}</h3>
      <p className="muted">{t(SCOPES[answer.scope] ?? 'playlists.trendingPopular')}</p>
      <div className="song-search__results">{answer.songs.map(props.card)}</div>
    </section>
  );
}
