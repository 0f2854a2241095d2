// The left column of the workspace: every section in deck order, the current and edited
// marks, the action menu for managers, and the family time as one reorderable block.
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { useTranslate, type MessageKey } from '../../i18n';
import type { BulletinEditing } from '../editors';
import { flatSectionLabel, slidesSectionKey } from '../record';
import { ActionMenu, type MenuActions, type MenuPlace } from './ActionMenu';
import * as act from './actions';
import { resolveSelection, sortableBlock, stepperEntries, type StepperEntry } from './entries';
import { moveItem } from './reorder';
import { useFamilyDrag } from './useFamilyDrag';
import './stepper.css';

export function Stepper({ editing }: { readonly editing: BulletinEditing }) {
  const t = useTranslate();
  const live = useRef(editing);
  live.current = editing;
  const get = useCallback(() => live.current, []);
  const { record, canManage } = editing;

  const entries = useMemo(() => stepperEntries(record), [record]);
  const block = useMemo(() => sortableBlock(entries), [entries]);
  const peers = block?.ids ?? [];
  const sortable = canManage && peers.length > 1;
  const labelOf = (entry: StepperEntry) =>
    flatSectionLabel(entry, t as (key: string, values?: Record<string, string | number>) => string);

  const [menu, setMenu] = useState<MenuPlace | null>(null);
  const [pending, setPending] = useState<string | null>(null);
  const [spoken, setSpoken] = useState('');
  const list = useRef<HTMLOListElement>(null);
  const peerList = useRef<HTMLOListElement>(null);

  // A section added by an action is selected once the tree shows it.
  useEffect(() => {
    if (pending && entries.some((e) => e.id === pending)) {
      setPending(null);
      get().onSelect(pending);
    }
  }, [entries, pending, get]);

  // Menus and drags belong to one record.
  useEffect(() => setMenu(null), [record.id]);

  const current = editing.previewSection ?? editing.selection;
  const currentIndex = entries.findIndex((e) => e.id === current);
  useEffect(() => {
    const row = list.current?.querySelector<HTMLElement>(`[data-section-id="${CSS.escape(current ?? '')}"]`);
    row?.scrollIntoView?.({ block: 'nearest' });
  }, [current]);

  const select = (id: string) => get().onSelect(resolveSelection(entries, id));

  const move = (from: number, to: number) => {
    void act.reorderFamily(get, moveItem(peers, from, to), peers[from]);
  };
  const announce = (kind: 'picked' | 'moved' | 'dropped' | 'cancelled', index: number, position: number) => {
    const entry = entries.find((e) => e.id === peers[index]);
    const key: MessageKey = `bulletin.stepper.drag${kind[0].toUpperCase()}${kind.slice(1)}` as MessageKey;
    setSpoken(t(key, { label: entry ? labelOf(entry) : '', position: position + 1, count: peers.length }));
  };
  const drag = useFamilyDrag(
    peers.length,
    () => Array.from(peerList.current?.querySelectorAll<HTMLElement>(':scope > li') ?? []),
    move,
    announce,
  );
  const shownPeers = drag.keyboard ? moveItem(peers, drag.keyboard.from, drag.keyboard.at) : peers;

  // Keep keyboard focus on the handle of the row being carried as it changes place.
  const carried = drag.keyboard ? peers[drag.keyboard.from] : null;
  useEffect(() => {
    if (!carried) return;
    peerList.current?.querySelector<HTMLElement>(`[data-handle-for="${CSS.escape(carried)}"]`)?.focus();
  }, [carried, drag.keyboard?.at]);

  const openMenu = (entry: StepperEntry, x: number, y: number) => setMenu({ entry, label: labelOf(entry), x, y });
  const onContextMenu = (entry: StepperEntry) => (event: MouseEvent) => {
    if (!canManage) return;
    event.preventDefault();
    openMenu(entry, event.clientX, event.clientY);
  };

  const menuActions = (entry: StepperEntry): MenuActions => {
    const selectAfter = async (next: Promise<string | null>) => {
      const id = await next;
      if (id) setPending(id);
      return id !== null;
    };
    const slidesKey = slidesSectionKey(entry.id, record.activitySelection);
    const w = get();
    return {
      rename: (title) => act.renameSection(get, entry.id, title),
      addAnnouncement: () => selectAfter(act.addAnnouncement(get)),
      addSectionAfter: () => selectAfter(act.addSectionAfter(get, entry.id)),
      editSlides: w.editSlides ? () => get().editSlides?.(slidesKey) : undefined,
      uploadReplacement: w.uploadSectionSlides
        ? (file) =>
            get().uploadSectionSlides!(slidesKey, file).then(
              () => true,
              () => false,
            )
        : undefined,
      restoreTemplate: w.restoreSectionSlides
        ? () =>
            get().restoreSectionSlides!(slidesKey).then(
              () => true,
              () => false,
            )
        : undefined,
      toggleHidden: () => act.setHidden(get, entry.id, entry.visible),
      removeAnnouncement: () => selectAfter(act.removeAnnouncement(get, entry.id)),
      removeSection: () => selectAfter(act.removeSection(get, entry.id)),
    };
  };

  const row = (entry: StepperEntry, peerIndex: number | null) => {
    const index = entries.indexOf(entry);
    const editingHere = editing.selection === entry.id && editing.selection !== current;
    const classes = [
      'stepper__row',
      entry.id === current && 'is-current',
      editingHere && 'is-editing',
      currentIndex >= 0 && index < currentIndex && 'is-complete',
      !entry.visible && 'is-hidden',
      entry.readonly && 'is-readonly',
      entry.groupOnly && 'is-group',
      entry.hasChildren && 'has-children',
      drag.keyboard && peerIndex !== null && peers[drag.keyboard.from] === entry.id && 'is-lifted',
    ]
      .filter(Boolean)
      .join(' ');
    const label = labelOf(entry);
    const sortablePeer = sortable && peerIndex !== null;
    return (
      <li
        key={entry.id}
        className={classes}
        data-section-id={entry.id}
        style={{
          ...(peerIndex === null && entry.depth > 0 ? { paddingLeft: `${entry.depth * 0.85}rem` } : {}),
          ...(peerIndex !== null ? drag.rowStyle(peerIndex) : {}),
        }}
        onContextMenu={onContextMenu(entry)}
      >
        {sortablePeer && (
          <button
            type="button"
            className="stepper__handle"
            data-handle-for={entry.id}
            aria-label={t('bulletin.stepper.dragHandle', { label })}
            aria-describedby="stepper-drag-help"
            aria-pressed={drag.keyboard ? peers[drag.keyboard.from] === entry.id : false}
            onKeyDown={drag.handleKey(peers.indexOf(entry.id))}
            {...drag.handlePointer(peers.indexOf(entry.id))}
          >
            ⠿
          </button>
        )}
        <button
          type="button"
          className="stepper__entry"
          aria-current={entry.id === current ? 'step' : undefined}
          title={canManage ? t('bulletin.sectionContextMenuHint') : undefined}
          onClick={() => select(entry.id)}
        >
          <span className="stepper__number" aria-hidden={entry.number === '·'}>
            {entry.number}
          </span>
          <span className="stepper__label">{label}</span>
          {!entry.visible && <span className="stepper__mark">{t('bulletin.stepper.hidden')}</span>}
          {editingHere && <span className="stepper__mark">{t('bulletin.stepper.editing')}</span>}
        </button>
        {canManage && (
          <button
            type="button"
            className="stepper__more"
            title={t('bulletin.sectionContextMenu')}
            aria-label={`${t('bulletin.sectionContextMenu')}: ${label}`}
            aria-haspopup="menu"
            onClick={(event) => {
              const box = event.currentTarget.getBoundingClientRect();
              openMenu(entry, box.right, box.top);
            }}
          >
            ⋯
          </button>
        )}
      </li>
    );
  };

  const before = block ? entries.slice(0, block.start) : entries;
  const after = block ? entries.slice(block.start + peers.length) : [];
  const gapLine = drag.gapLine();
  const byId = new Map(entries.map((e) => [e.id, e]));

  return (
    <nav className="stepper" aria-label={t('bulletin.stepperLabel')} data-testid="stepper">
      <ol className="stepper__list" ref={list}>
        {before.map((entry) => row(entry, null))}
        {block && (
          <li className="stepper__block">
            <ol className="stepper__peers" ref={peerList}>
              {shownPeers.map((id, i) => row(byId.get(id)!, drag.keyboard ? i : peers.indexOf(id)))}
            </ol>
            {gapLine !== null && <div className="stepper__gap" style={{ top: gapLine }} />}
          </li>
        )}
        {after.map((entry) => row(entry, null))}
      </ol>
      <p id="stepper-drag-help" className="visually-hidden">
        {t('bulletin.stepper.dragHelp')}
      </p>
      <p className="visually-hidden" aria-live="polite">
        {spoken}
      </p>
      {menu && canManage && (
        <ActionMenu
          key={menu.entry.id}
          place={menu}
          narrow={editing.narrow}
          actions={menuActions(menu.entry)}
          onClose={() => setMenu(null)}
        />
      )}
    </nav>
  );
}
