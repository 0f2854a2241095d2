// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { CommittedText } from './CommittedText';

afterEach(cleanup);

function setup(props: Partial<Parameters<typeof CommittedText>[0]> = {}) {
  const onCommit = vi.fn();
  const view = render(<CommittedText label="Title" value="old" onCommit={onCommit} {...props} />);
  return { onCommit, field: screen.getByLabelText('Title') as HTMLInputElement, view };
}

describe('committed text', () => {
  it('commits on blur only when the text changed', () => {
    const { onCommit, field } = setup();
    fireEvent.focus(field);
    fireEvent.blur(field);
    expect(onCommit).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: 'new' } });
    expect(onCommit).not.toHaveBeenCalled();
    fireEvent.blur(field);
    expect(onCommit).toHaveBeenCalledWith('new');
  });

  it('defers a commit asked for during a composition to its end', () => {
    const { onCommit, field } = setup();
    fireEvent.compositionStart(field);
    fireEvent.change(field, { target: { value: '主' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    fireEvent.blur(field);
    expect(onCommit).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: '主日' } });
    fireEvent.compositionEnd(field);
    expect(onCommit).toHaveBeenCalledTimes(1);
    expect(onCommit).toHaveBeenCalledWith('主日');
  });

  it('ignores Enter that an input method reports, and leaves the field on a plain Enter', () => {
    const { onCommit, field } = setup();
    field.focus();
    fireEvent.change(field, { target: { value: 'typed' } });
    fireEvent.keyDown(field, { key: 'Enter', keyCode: 229 });
    expect(onCommit).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(field);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onCommit).toHaveBeenCalledWith('typed');
  });

  it('keeps Enter as a line break in multi-line fields', () => {
    const { onCommit } = setup({ multiline: true });
    const area = screen.getByLabelText('Title') as HTMLTextAreaElement;
    expect(area.getAttribute('rows')).toBe('3');
    fireEvent.keyDown(area, { key: 'Enter' });
    expect(onCommit).not.toHaveBeenCalled();
  });

  it('shows a value changed from outside', () => {
    const { field, view, onCommit } = setup();
    fireEvent.change(field, { target: { value: 'draft' } });
    view.rerender(<CommittedText label="Title" value="from service" onCommit={onCommit} />);
    expect(field.value).toBe('from service');
  });
});
