// The three pages an invitation link opens, shown without signing in: the verse of the week,
// the Sunday message files, and any other section (the verse, or one presentation).
import type { InviteScreenProps } from '../../frame';
import { useTranslate } from '../../i18n';
import { InviteCard } from './InviteCard';
import { MessageForm } from './MessageForm';
import { PresentationForm } from './PresentationForm';
import { useInvitation } from './useInvitation';
import { VerseForm } from './VerseForm';

const isVerse = (id: string) => id === 'verse_of_week';
const isMessage = (id: string) => id === 'message';
const anySection = () => true;

export function VerseInviteScreen({ token }: InviteScreenProps) {
  const t = useTranslate();
  const { state, reload } = useInvitation(token, isVerse);
  return (
    <InviteCard title={t('bulletin.versePastorInviteLandingTitle')} cross state={state}>
      {(view) => (
        <VerseForm
          token={token}
          view={view}
          rows={8}
          hintKey="bulletin.versePastorInviteLandingSlideHint"
          reload={reload}
        />
      )}
    </InviteCard>
  );
}

export function MessageInviteScreen({ token }: InviteScreenProps) {
  const t = useTranslate();
  const { state, reload } = useInvitation(token, isMessage);
  return (
    <InviteCard title={t('bulletin.pastorInviteLandingTitle')} cross state={state}>
      {(view) => <MessageForm token={token} view={view} reload={reload} />}
    </InviteCard>
  );
}

export function SectionInviteScreen({ token }: InviteScreenProps) {
  const t = useTranslate();
  const { state, reload } = useInvitation(token, anySection);
  const verse = state.kind === 'ready' && isVerse(state.view.sectionId);
  return (
    <InviteCard
      title={verse ? t('bulletin.versePastorInviteLandingTitle') : t('bulletin.pastorInviteLandingTitle')}
      cross={false}
      state={state}
    >
      {(view) =>
        isVerse(view.sectionId) ? (
          <VerseForm
            token={token}
            view={view}
            rows={6}
            hintKey="bulletin.pastorInviteLandingRevisitHint"
            reload={reload}
          />
        ) : (
          <PresentationForm token={token} view={view} reload={reload} />
        )
      }
    </InviteCard>
  );
}
