import { useTranslate } from '../i18n';

// Stands in for a screen that this build does not contain yet.
export function PendingScreen() {
  const t = useTranslate();
  return (
    <div className="screen-status">
      <p>{t('nav.screenPending')}</p>
    </div>
  );
}
