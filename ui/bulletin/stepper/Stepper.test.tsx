// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { setLanguage } from '../../i18n';
import { fakeWorkspace, type FakeWorkspace } from '../editors/testing';
import { Stepper } from './Stepper';

afterEach(cleanup);
setLanguage('en');

function mount(ws: FakeWorkspace) {
  const view = render(<Stepper editing={ws.editing()} />);
  return () => view.rerender(<Stepper editing={ws.editing()} />);
}

const settle = () => act(async () => {});

// Rendering in a simulated DOM is slow on a busy machine; the default 5 s is not enough there.
describe('stepper', { timeout: 30_000 }, () => {
  it('gives a reader selection but no menu button, drag handle or right-click menu', () => {
    const ws = fakeWorkspace({}, false);
    mount(ws);
    expect(screen.queryAllByRole('button', { name: /Section actions/ })).toHaveLength(0);
    expect(screen.queryAllByRole('button', { name: /^Move / })).toHaveLength(0);
    const row = screen.getByRole('button', { name: /Offering/ });
    fireEvent.contextMenu(row);
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /Doxology & Benediction/ }));
    expect(ws.editing().selection).toBe('doxology');
  });

  it('reorders the family time from the keyboard and saves the order', async () => {
    const ws = fakeWorkspace({});
    const rerender = mount(ws);
    const handle = screen.getByRole('button', { name: 'Move Birthdays' });
    fireEvent.keyDown(handle, { key: ' ' });
    fireEvent.keyDown(handle, { key: 'ArrowUp' });
    fireEvent.keyDown(screen.getByRole('button', { name: 'Move Birthdays' }), { key: ' ' });
    await settle();
    rerender();
    expect(ws.writes[0]).toMatchObject({ kind: 'patch' });
    expect((ws.writes[0].body as { familySectionOrder: string[] }).familySectionOrder.slice(0, 2)).toEqual([
      'birthday',
      'offering',
    ]);
    // Escape puts a carried row back without a write
    const again = screen.getByRole('button', { name: 'Move Offering' });
    fireEvent.keyDown(again, { key: 'Enter' });
    fireEvent.keyDown(again, { key: 'ArrowDown' });
    fireEvent.keyDown(screen.getByRole('button', { name: 'Move Offering' }), { key: 'Escape' });
    await settle();
    expect(ws.writes).toHaveLength(1);
  });

  it('hides the testimony week from the menu with its mirror flag', async () => {
    const ws = fakeWorkspace({});
    const rerender = mount(ws);
    fireEvent.click(screen.getByRole('button', { name: 'Section actions: Testimony week' }));
    const menu = screen.getByRole('menu');
    fireEvent.click(within(menu).getByRole('menuitem', { name: 'Hide section' }));
    await settle();
    rerender();
    expect(ws.writes[0].body).toEqual({
      hiddenSections: ['testimony_week'],
      skipTestimonyWeek: true,
      skipDepartmentReports: false,
    });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(screen.getByRole('button', { name: /^8\s*Testimony week/ }).textContent).toContain('Hidden');
  });

  it('adds a custom section after an entry, selects it, and removing it drops its replacement slides', async () => {
    const ws = fakeWorkspace({});
    const rerender = mount(ws);
    fireEvent.click(screen.getByRole('button', { name: 'Section actions: Welcome' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Add a section after this' }));
    await settle();
    rerender();
    await settle();
    const [custom] = ws.record().customSlides;
    expect(custom.afterSectionId).toBe('welcome');
    expect(ws.editing().selection).toBe(`custom:${custom.id}`);

    ws.editing().updateRecord({ ...ws.record(), sectionPptxOverrides: { [`custom:${custom.id}`]: 'blob' } });
    rerender();
    fireEvent.click(screen.getByRole('button', { name: 'Section actions: Untitled section' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Remove section' }));
    await settle();
    expect(ws.writes.at(-1)?.body).toEqual({ customSlides: [], sectionPptxOverrides: {} });
    expect(ws.editing().selection).toBe('welcome');
  });

  it('adding and removing announcements keeps the items of special sections', async () => {
    const holiday = { id: 'x', sortOrder: 2, category: 'theme:christmas', title: 'Carols', body: 'b' };
    const ws = fakeWorkspace({
      announcements: [
        { id: 'a1', sortOrder: 0, category: 'general', title: 'Picnic', body: 'b' },
        { id: 'a2', sortOrder: 1, category: 'general', title: 'Choir', body: 'b' },
        holiday,
      ],
    });
    const rerender = mount(ws);
    fireEvent.click(screen.getByRole('button', { name: 'Section actions: Choir' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Add announcement' }));
    await settle();
    rerender();
    const added = ws.writes[0].body as { id: string; category: string }[];
    expect(added.map((a) => a.id)).toEqual(['a1', 'a2', expect.any(String), 'x']);
    fireEvent.click(screen.getByRole('button', { name: 'Section actions: Picnic' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Remove announcement' }));
    await settle();
    expect((ws.writes[1].body as { id: string }[]).map((a) => a.id)).toEqual(['a2', added[2].id, 'x']);
    expect(ws.record().announcements.at(-1)).toMatchObject({ id: 'x', title: 'Carols' });
  });

  it('removing the last announcement selects activities', async () => {
    const ws = fakeWorkspace({
      announcements: [{ id: 'a1', sortOrder: 0, category: 'general', title: 'Only', body: 'b' }],
    });
    const rerender = mount(ws);
    fireEvent.click(screen.getByRole('button', { name: 'Section actions: Only' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Remove announcement' }));
    await settle();
    rerender();
    await settle();
    expect(ws.writes.map((w) => w.kind)).toEqual(['put', 'patch']);
    expect(ws.editing().selection).toBe('activities');
  });
});
