// The page `bulletin`: header with the week selector and actions, the status lines and the
// three regions (sections, editor, preview). In the compact layout only the sections or
// the preview show, chosen by the address parameter `mview`.
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { messageForError } from '../../api';
import { useFrame, useSession } from '../../frame';
import { DoxologyPlayer, doxologyVideoId, useWorshipProjectionParts } from '../../worship';
import { type MessageKey, useTranslate } from '../../i18n';
import { SectionEditor } from '../editors';
import { DeckPreview, RevealButton, type DeckMetadata, type ShownDeck } from '../preview';
import { Stepper } from '../stepper';
import { sectionLabel, shownSectionOf } from '../record';
import { WorkspaceController } from './controller';
import { browserWorkspaceDeps } from './browser';
import { editingOf } from './editing';
import { listenForSectionSaved, listenForSectionSaveRequests } from './messages';
import { saveRequestedSection, sectionSlidesSavedElsewhere } from './sectionSlides';
import { NoBulletinAccess } from './NoBulletinAccess';
import { SectionSlidesOverlay } from './SectionSlidesOverlay';
import { useAddress } from './useAddress';
import { useSharedStores } from './useSharedStores';
import { WorkspaceActions } from './WorkspaceActions';
import './workspace.css';

export function WorkspaceScreen() {
  const { permissions } = useSession();
  return permissions.canViewBulletin ? <OpenWorkspace /> : <NoBulletinAccess />;
}

function OpenWorkspace() {
  const { permissions } = useSession();
  const canManage = useRef(permissions.canManageBulletin);
  canManage.current = permissions.canManageBulletin;
  const [controller, setController] = useState<WorkspaceController | null>(null);

  useEffect(() => {
    const created = new WorkspaceController(browserWorkspaceDeps(() => canManage.current));
    setController(created);
    void created.open(new URLSearchParams(window.location.hash.split('?')[1] ?? '').get('id'));
    const stop = window.opener ? () => undefined : listenForSectionSaved(sectionSlidesSavedElsewhere(created));
    return () => {
      stop();
      created.dispose();
    };
  }, []);

  return controller ? <Workspace controller={controller} /> : <Loading />;
}

function Loading() {
  const t = useTranslate();
  return (
    <div className="screen-status" role="status">
      <p>{t('bulletin.loading')}</p>
    </div>
  );
}

function Workspace({ controller }: { readonly controller: WorkspaceController }) {
  const t = useTranslate();
  const frame = useFrame();
  const { permissions } = useSession();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const { address, change } = useAddress();
  const compact = frame.compact;
  const previewView = compact && address.previewView;
  const record = state.record;

  // Leaving the compact layout, or opening another bulletin, returns to the sections.
  useEffect(() => {
    if (!compact) change({ mview: null }, 'replace');
  }, [compact, change]);
  const openId = record?.id;
  const firstOpen = useRef(true);
  useEffect(() => {
    if (!openId) return;
    if (firstOpen.current) firstOpen.current = false;
    else change({ mview: null }, 'replace');
  }, [openId, change]);

  const select = (id: string) => {
    controller.selectSection(id);
    if (compact) {
      change({ mview: 'preview' }, 'push');
      window.scrollTo(0, 0);
    }
  };

  // Addresses that ask for a section once the record is open: the return from the video
  // service's sign-in (worship), and slide editing, which the compact layout shows in the preview.
  const { youtubeReturn, editSlides } = address;
  useEffect(() => {
    if (!openId) return;
    if (youtubeReturn) {
      change({ youtube_oauth: null, worship_youtube: null, reason: null }, 'replace');
      controller.worshipSignInReturned(youtubeReturn.outcome, youtubeReturn.reason);
      if (compact) {
        change({ mview: 'preview' }, 'push');
        window.scrollTo(0, 0);
      }
    } else if (editSlides && compact) {
      change({ editSlides: null }, 'replace');
      select(shownSectionOf(editSlides));
    }
    // select only depends on compact and the address helpers
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [openId, youtubeReturn, editSlides, compact]);

  const hasKey = (key: string) => t(key as MessageKey) !== key;
  const selectedLabel = record
    ? sectionLabel(state.selectedSection, record, (key, values) => t(key as MessageKey, values), hasKey)
    : '';

  const { setMobileHeader } = frame;
  useEffect(() => {
    if (!previewView || !record) return;
    setMobileHeader({
      title: selectedLabel || t('bulletin.previewTitle'),
      backLabel: t('bulletin.backToSections'),
      onBack: () => {
        change({ mview: null }, 'push');
        window.scrollTo(0, 0);
      },
    });
    return () => setMobileHeader(null);
  }, [previewView, record, selectedLabel, setMobileHeader, change, t]);

  const shared = useSharedStores(controller, permissions.canManageBulletin);
  const editing = useMemo(
    () =>
      editingOf(controller, state, {
        canManage: permissions.canManageBulletin,
        narrow: compact,
        onSelect: select,
        translate: t,
        onEditSlides: (key) => {
          controller.selectSection(shownSectionOf(key));
          change({ editSlides: key }, 'push');
        },
      }),
    // select only depends on compact and the address helpers
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [controller, state, permissions.canManageBulletin, compact, t, shared],
  );

  // Another window may ask this one to store a section package it edited.
  useEffect(
    () =>
      window.opener ? undefined : listenForSectionSaveRequests((r) => void saveRequestedSection(controller, r, t)),
    [controller, t],
  );

  // The worship projection lives here, not on its slide, so the music outlives slide changes.
  const projection = useWorshipProjectionParts({
    bulletinId: record?.id ?? '',
    mode: record?.worshipPresentationMode,
    lyricsBlobId: record?.worshipLyricsPptxBlobId ?? null,
    playlistRefresh: state.playlistRefresh,
  });
  const doxologyId = doxologyVideoId(record?.doxologyYoutubeVideoId ?? '');

  const previewReports = useMemo(
    () => ({
      onSectionVisible: (id: string) => controller.previewScrolledTo(id),
      onSlideChange: (slide: number) => controller.setCurrentSlide(slide),
      onDeckMetadata: (meta: DeckMetadata) => controller.setDeckMetadata(meta),
      onDeckShown: (deck: ShownDeck) => controller.setShownDeck(deck),
    }),
    [controller],
  );

  if (state.loading) return <Loading />;

  return (
    <div className="workspace" data-view={compact ? (previewView ? 'preview' : 'sections') : 'wide'}>
      <header className="workspace__header">
        <h1 className="workspace__title">{t('bulletin.title')}</h1>
        {state.list.length > 0 && (
          <label className="workspace__weeks">
            <span>{t('bulletin.weeks')}</span>
            <select
              className="input"
              value={state.selectedId ?? ''}
              onChange={(event) => void controller.selectBulletin(event.target.value)}
            >
              {state.list.map((item) => (
                <option key={item.id} value={item.id}>
                  {item.serviceDate}
                </option>
              ))}
            </select>
          </label>
        )}
        <WorkspaceActions controller={controller} state={state} canManage={permissions.canManageBulletin} />
      </header>

      {state.errorLine && (
        <p className="workspace__error error-text" role="alert">
          {messageForError(state.errorLine, (key) => t(key as MessageKey))}
        </p>
      )}
      {state.successLine && (
        <p className="workspace__success" role="status">
          {t(state.successLine as MessageKey)}
          {state.savedDownload?.line === state.successLine && <RevealButton path={state.savedDownload.path} />}
        </p>
      )}

      {record && editSlides && !compact && (
        <SectionSlidesOverlay
          key={`${record.id}\n${editSlides}`}
          controller={controller}
          sectionId={editSlides}
          onClose={() => change({ editSlides: null }, 'replace')}
        />
      )}

      {projection.view}
      {!record || !editing ? (
        <p className="workspace__empty muted">{t('bulletin.selectWeek')}</p>
      ) : (
        <div className="workspace__regions">
          {!previewView && (
            <nav className="workspace__sections card" aria-label={t('bulletin.sectionsListTitle')}>
              <h2 className="workspace__region-title">{t('bulletin.sectionsListTitle')}</h2>
              <Stepper editing={editing} />
            </nav>
          )}
          {!previewView && (
            <section className="workspace__editor card" aria-label={t('bulletin.editorPanel')}>
              <h2 className="workspace__region-title">{selectedLabel}</h2>
              {state.busySection !== null && state.busySection === state.selectedSection && (
                <p className="workspace__syncing" role="status">
                  <span className="spinner" aria-hidden="true" />
                  {t('bulletin.sectionSyncing')}
                </p>
              )}
              <SectionEditor editing={editing} />
            </section>
          )}
          {(!compact || previewView) && (
            <section className="workspace__preview card" aria-label={t('bulletin.previewTitle')}>
              <h2 className="workspace__region-title">{t('bulletin.previewTitle')}</h2>
              <DeckPreview
                record={record}
                selectedSection={state.selectedSection}
                selectRequest={state.scrollRequest}
                requestedSlide={state.slideRequest}
                busySection={state.busySection}
                playlistRefresh={state.playlistRefresh}
                refreshRequest={state.previewRefresh}
                narrow={compact}
                worshipPlay={projection.playButton}
                doxologyPlayer={() => <DoxologyPlayer videoId={doxologyId} />}
                {...previewReports}
              />
            </section>
          )}
        </div>
      )}
    </div>
  );
}
