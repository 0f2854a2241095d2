// The action menu of one stepper entry, opened from its "⋯" button or by right-click. Only
// one action runs at a time; success closes the menu, failure leaves it open.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslate } from '../../i18n';
import { isAnnouncementSectionId, isCustomSectionId, OPTION_SECTION_IDS } from '../record';
import type { StepperEntry } from './entries';

export interface MenuPlace {
  readonly entry: StepperEntry;
  /** The label as the list shows it. */
  readonly label: string;
  readonly x: number;
  readonly y: number;
}

export interface MenuActions {
  rename(title: string): Promise<boolean>;
  addAnnouncement(): Promise<boolean>;
  addSectionAfter(): Promise<boolean>;
  editSlides?(): void;
  uploadReplacement?(file: File): Promise<boolean>;
  restoreTemplate?(): Promise<boolean>;
  toggleHidden(): Promise<boolean>;
  removeAnnouncement(): Promise<boolean>;
  removeSection(): Promise<boolean>;
}

const ANNOUNCEMENT_NEIGHBOURS = new Set([
  'weekly_meetings',
  'staff_meeting',
  'rotation',
  'future_testimony',
  'service_roster',
]);
const EDGE = 8;

export function ActionMenu({
  place,
  narrow,
  actions,
  onClose,
}: {
  readonly place: MenuPlace;
  readonly narrow: boolean;
  readonly actions: MenuActions;
  readonly onClose: () => void;
}) {
  const t = useTranslate();
  const { entry } = place;
  const menu = useRef<HTMLDivElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const [title, setTitle] = useState(entry.customTitle ?? '');
  const [at, setAt] = useState({ x: place.x, y: place.y });

  // Placed at the requested point, then pulled inside the window.
  useLayoutEffect(() => {
    const box = menu.current?.getBoundingClientRect();
    if (!box) return;
    const x = Math.max(EDGE, Math.min(place.x, window.innerWidth - box.width - EDGE));
    const y = Math.max(EDGE, Math.min(place.y, window.innerHeight - box.height - EDGE));
    setAt({ x, y });
  }, [place.x, place.y]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && onClose();
    const onPress = (event: MouseEvent) => {
      if (!menu.current?.contains(event.target as Node)) onClose();
    };
    const onScroll = (event: Event) => {
      if (!menu.current?.contains(event.target as Node)) onClose();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('mousedown', onPress);
    window.addEventListener('resize', onClose);
    // A scroll that was already under way when the menu opened (bringing its button into
    // view) is reported a frame later; only scrolls after that close the menu.
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => window.addEventListener('scroll', onScroll, true));
    });
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('mousedown', onPress);
      window.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', onClose);
    };
  }, [onClose]);

  const run = async (action: () => Promise<boolean>) => {
    if (busy) return;
    setBusy(true);
    const ok = await action();
    setBusy(false);
    if (ok) onClose();
  };

  const id = entry.id;
  const custom = isCustomSectionId(id);
  const announcement = isAnnouncementSectionId(id);
  const slides = entry.hasTemplateSlides;
  const hideable = slides || announcement || OPTION_SECTION_IDS.has(id) || entry.hasChildren;
  const items: ReactNode[] = [];
  const item = (key: string, label: string, action: () => Promise<boolean>) => (
    <button
      key={key}
      type="button"
      role="menuitem"
      className="menu__item"
      disabled={busy}
      onClick={() => void run(action)}
    >
      {label}
    </button>
  );
  const separator = (key: string) => <hr key={key} className="menu__separator" />;

  if (custom) {
    items.push(
      <input
        key="rename"
        className="menu__rename"
        aria-label={t('bulletin.renameSection')}
        placeholder={t('bulletin.sections.custom_slide')}
        maxLength={80}
        value={title}
        disabled={busy}
        onChange={(event) => setTitle(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.nativeEvent.isComposing && event.keyCode !== 229) {
            event.preventDefault();
            void run(() => actions.rename(title));
          }
        }}
        onBlur={() => void actions.rename(title)}
      />,
    );
  }
  if (announcement || ANNOUNCEMENT_NEIGHBOURS.has(id))
    items.push(item('add-ann', t('bulletin.addAnnouncement'), actions.addAnnouncement));
  items.push(item('add-after', t('bulletin.addSlideAfter'), actions.addSectionAfter));
  if (slides && !narrow && actions.editSlides) {
    const open = actions.editSlides;
    items.push(item('edit', t('bulletin.editSlides'), async () => (open(), true)));
  }
  if (slides && actions.uploadReplacement) {
    const label = id === 'message' ? t('bulletin.editSlidesAppendUpload') : t('bulletin.editSlidesReplaceUpload');
    items.push(
      <button
        key="upload"
        type="button"
        role="menuitem"
        className="menu__item"
        disabled={busy}
        onClick={() => picker.current?.click()}
      >
        {label}
      </button>,
    );
  }
  if (slides && entry.hasPptxOverride && actions.restoreTemplate) {
    items.push(item('restore', t('bulletin.editSlidesReset'), actions.restoreTemplate));
  }
  if (hideable) {
    items.push(separator('sep-hide'));
    items.push(item('hide', t(entry.visible ? 'bulletin.sectionHide' : 'bulletin.sectionShow'), actions.toggleHidden));
  }
  if (announcement)
    items.push(separator('sep-ann'), item('remove-ann', t('bulletin.removeAnnouncement'), actions.removeAnnouncement));
  if (custom)
    items.push(separator('sep-custom'), item('remove-custom', t('bulletin.removeCustomSlide'), actions.removeSection));

  return (
    <div
      ref={menu}
      className="menu"
      role="menu"
      aria-label={place.label}
      style={{ left: at.x, top: at.y }}
      data-testid="section-menu"
    >
      <div className="menu__title">{place.label}</div>
      {items.length > 0 ? items : <p className="menu__empty">{t('bulletin.sectionContextMenuEmpty')}</p>}
      <input
        ref={picker}
        type="file"
        hidden
        accept=".pptx"
        data-testid="section-upload-file"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file && actions.uploadReplacement) {
            const upload = actions.uploadReplacement;
            onClose();
            void upload(file);
          }
        }}
      />
    </div>
  );
}
