import { useEffect, useState } from 'react';
import { getHost, type Host } from '../api';
import { useTranslate } from '../i18n';
import { FAILED_BANNER_MS } from './updateConfig';
import { PHASE_TEXT, type BannerState } from './updateState';
import { startAutomaticUpdates } from './updates';
import './updateBanner.css';

// The status line of automatic updates above the frame; the hourly loop lives with it.
export function UpdateBanner({ host = getHost() }: { host?: Host }) {
  const t = useTranslate();
  const [state, setState] = useState<BannerState>({ kind: 'none' });

  useEffect(
    () =>
      startAutomaticUpdates(
        host,
        (phase, version) => setState({ kind: phase, version }),
        () => setState({ kind: 'failed' }),
      ),
    [host],
  );

  useEffect(() => {
    if (state.kind !== 'failed') return;
    const id = setTimeout(() => setState({ kind: 'none' }), FAILED_BANNER_MS);
    return () => clearTimeout(id);
  }, [state]);

  if (state.kind === 'none') return null;
  const failed = state.kind === 'failed';
  return (
    <div role="status" className={`update-banner${failed ? ' update-banner--failed' : ''}`}>
      {failed ? t('app.updateFailed') : t(PHASE_TEXT[state.kind], { version: state.version })}
    </div>
  );
}
