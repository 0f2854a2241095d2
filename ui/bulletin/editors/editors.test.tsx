// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { setLanguage } from '../../i18n';
import { SectionEditor } from './SectionEditor';
import { fakeWorkspace, type FakeWorkspace } from './testing';

afterEach(cleanup);
setLanguage('en');

function show(ws: FakeWorkspace, selection: string) {
  const editing = () => ({ ...ws.editing(), selection });
  const view = render(<SectionEditor editing={editing()} />);
  return { rerender: () => view.rerender(<SectionEditor editing={editing()} />) };
}

// Rendering in a simulated DOM is slow on a busy machine; the default 5 s is not enough there.
describe('section editors', { timeout: 30_000 }, () => {
  it('disables every control and hides actions for a reader', () => {
    for (const section of [
      'cover',
      'scripture',
      'offering',
      'birthday',
      'service_roster',
      'weekly_meetings',
      'doxology',
    ]) {
      const ws = fakeWorkspace({}, false);
      show(ws, section);
      const controls = screen
        .getByTestId('section-editor')
        .querySelectorAll('input:not([type=file]), select, textarea');
      expect(controls.length, section).toBeGreaterThan(0);
      controls.forEach((c) => expect((c as HTMLInputElement).disabled, `${section} ${c.outerHTML}`).toBe(true));
      expect(screen.queryAllByRole('button'), section).toHaveLength(0);
      cleanup();
    }
  });

  it('shows the derived offering total and recomputes it when an amount is committed', () => {
    const ws = fakeWorkspace({ offeringTitheAmount: '$1,000.5', offeringOtherAmount: '20', offeringTotalAmount: '' });
    const view = show(ws, 'offering');
    expect(screen.getByTestId('offering-total').textContent).toBe('1020.50');
    const tithe = screen.getByLabelText('Tithes amount');
    fireEvent.change(tithe, { target: { value: '2000' } });
    fireEvent.blur(tithe);
    view.rerender();
    expect(screen.getByTestId('offering-total').textContent).toBe('2020.00');
  });

  it('keeps an announcement edit in memory until Save', () => {
    const ws = fakeWorkspace({ announcements: [{ id: 'a1', sortOrder: 0, category: '', title: 'Old', body: 'x' }] });
    const view = show(ws, 'announcement:a1');
    const title = screen.getByLabelText('Title');
    fireEvent.change(title, { target: { value: 'New' } });
    fireEvent.blur(title);
    expect(ws.record().announcements[0]).toMatchObject({ title: 'New', category: 'general', sortOrder: 0 });
    expect(ws.writes).toHaveLength(0);
    view.rerender();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(ws.writes.map((w) => w.kind)).toEqual(['put']);
  });

  it('stores the default doxology id for an empty link and refuses links elsewhere', () => {
    const ws = fakeWorkspace({ doxologyYoutubeVideoId: 'dQw4w9WgXcQ' });
    const view = show(ws, 'doxology');
    const link = screen.getByLabelText('Doxology YouTube song link');
    fireEvent.change(link, { target: { value: 'https://example.com/watch?v=dQw4w9WgXcQ' } });
    fireEvent.blur(link);
    expect(screen.getByRole('alert').textContent).toBe('Enter a valid YouTube URL or 11-character video ID');
    expect(ws.record().doxologyYoutubeVideoId).toBe('dQw4w9WgXcQ');
    fireEvent.change(link, { target: { value: '' } });
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.blur(link);
    expect(ws.record().doxologyYoutubeVideoId).toMatch(/^[\w-]{11}$/);
    expect(ws.record().doxologyYoutubeVideoId).not.toBe('dQw4w9WgXcQ');
    view.rerender();
  });

  it('keeps the first 8 of ten cleaning names and keeps 師母 when the name is left unchanged', () => {
    const names = Array.from({ length: 10 }, (_, i) => `N${i + 1}`).join(',');
    const ws = fakeWorkspace({ serviceRosterCleanNames: names, serviceRosterChair: '陳 師母' });
    show(ws, 'service_roster');
    const rows = screen.getByTestId('serviceRosterCleanNames').querySelectorAll('input');
    expect(rows).toHaveLength(8);
    fireEvent.change(rows[0], { target: { value: 'M1' } });
    fireEvent.blur(rows[0]);
    expect(ws.record().serviceRosterCleanNames.split('\n')).toEqual(['M1', 'N2', 'N3', 'N4', 'N5', 'N6', 'N7', 'N8']);
    const chair = screen.getByLabelText('Chair · Name') as HTMLInputElement;
    expect(chair.value).toBe('陳');
    expect((screen.getByLabelText('Chair · Title') as HTMLSelectElement).value).toBe('');
    fireEvent.blur(chair);
    expect(ws.record().serviceRosterChair).toBe('陳 師母');
  });

  it('reports a weekly-meeting template that is gone and leaves the layout', async () => {
    const ws = fakeWorkspace({ weeklyMeetingVariant: 29 });
    show(ws, 'weekly_meetings');
    const select = screen.getByLabelText('Weekly meeting layout') as HTMLSelectElement;
    // a stale option value, as a second window could still show it
    const stale = document.createElement('option');
    stale.value = 't:gone';
    select.appendChild(stale);
    fireEvent.change(select, { target: { value: 't:gone' } });
    await Promise.resolve();
    expect(ws.errors).toEqual(['That template is no longer available']);
    expect(ws.record().weeklyMeetingVariant).toBe(29);
    expect(ws.writes).toHaveLength(0);
  });
});
