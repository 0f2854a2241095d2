// @vitest-environment happy-dom
// The toolbar's and menus' text, outline, alignment and symbol controls reach the selected element.
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { setLanguage } from '../../i18n';
import { findElementById } from '../elements';
import { editorActions } from './actions';
import { EditorMenuBar } from './EditorMenuBar';
import { EditorToolbar } from './EditorToolbar';
import { sessionOn, wrap } from './testing';

const box =
  '<p:sp><p:spPr><a:xfrm><a:off x="1000000" y="1000000"/><a:ext cx="2000000" cy="1000000"/></a:xfrm>' +
  '<a:ln w="12700"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln></p:spPr>' +
  '<p:txBody><a:bodyPr/><a:p><a:r><a:rPr/><a:t>Amen</a:t></a:r></a:p></p:txBody></p:sp>';

function editing() {
  const session = sessionOn(wrap(box));
  session.selectElement(2);
  const actions = editorActions({
    session,
    locked: false,
    dirty: false,
    save: () => undefined,
    discard: () => undefined,
    skipSlide: () => undefined,
    openFind: () => undefined,
    pickPicture: () => undefined,
    askLink: () => undefined,
  });
  const shape = () => findElementById(session.currentXml() ?? '', 2)?.xml ?? '';
  return { session, actions, shape };
}

beforeAll(() => setLanguage('en'));
afterEach(cleanup);

describe('toolbar', () => {
  it.each([
    ['Line spacing', '1.5', /<a:lnSpc><a:spcPct val="150000"\/><\/a:lnSpc>/],
    ['Text direction', 'vert270', /<a:bodyPr[^>]* vert="vert270"/],
    ['Align text', 'b', /<a:bodyPr[^>]* anchor="b"/],
  ])('%s %s is written on the element and shown back', (label, value, written) => {
    const { session, actions, shape } = editing();
    const { rerender } = render(
      <EditorToolbar session={session} actions={actions} toggleSelectionPane={() => undefined} selectionPane={false} />,
    );
    fireEvent.change(screen.getByLabelText(label), { target: { value } });
    expect(shape()).toMatch(written);
    rerender(
      <EditorToolbar session={session} actions={actions} toggleSelectionPane={() => undefined} selectionPane={false} />,
    );
    expect((screen.getByLabelText(label) as HTMLSelectElement).value).toBe(value);
  });

  it('No outline takes the line colour off and keeps its width', () => {
    const { session, actions, shape } = editing();
    render(
      <EditorToolbar session={session} actions={actions} toggleSelectionPane={() => undefined} selectionPane={false} />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'No outline' }));
    expect(shape()).toMatch(/<a:ln w="12700"><a:noFill\/><\/a:ln>/);
  });
});

describe('menus', () => {
  const menuBar = (actions: ReturnType<typeof editing>['actions']) =>
    render(
      <EditorMenuBar
        actions={actions}
        view={{ grid: false, guides: false, ruler: false, zoom: 100, selectionPane: false }}
        setView={() => undefined}
        layouts={[]}
        busy={false}
      />,
    );

  it('Format › Align to slide moves the element to the chosen edge', () => {
    const { actions, shape } = editing();
    menuBar(actions);
    fireEvent.click(screen.getByRole('button', { name: 'Format' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Align right' }));
    expect(shape()).toContain(`<a:off x="${12192000 - 2000000}" y="1000000"/>`);
  });

  it('Insert › Symbol adds the symbol after the text', () => {
    const { actions, shape } = editing();
    menuBar(actions);
    fireEvent.click(screen.getByRole('button', { name: 'Insert' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Symbol ♪' }));
    expect(shape()).toContain('<a:t>Amen♪</a:t>');
  });
});
