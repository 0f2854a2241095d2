// What a signed-in account that may not view bulletins sees on the workspace page: what its
// role allows and whom to ask, instead of a refused request's code.
import { useFrame, useSession } from '../../frame';
import { type MessageKey, useTranslate } from '../../i18n';

export function NoBulletinAccess() {
  const t = useTranslate();
  const { role } = useSession();
  const { navigate } = useFrame();
  return (
    <section className="screen-status workspace__no-access" data-testid="bulletin-no-access">
      <h1>{t('bulletin.noAccessTitle')}</h1>
      <p>{t('bulletin.noAccessBody', { role: t(`auth.role.${role ?? 'member'}` as MessageKey) })}</p>
      <p>{t('bulletin.noAccessAsk', { worshipTeam: t('auth.role.worship_team'), editor: t('auth.role.creator') })}</p>
      <div>
        <button type="button" className="button" onClick={() => navigate('settings')}>
          {t('nav.settings')}
        </button>
      </div>
    </section>
  );
}
