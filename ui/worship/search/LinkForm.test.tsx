// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { LinkForm } from './LinkForm';

afterEach(cleanup);

describe('link form', () => {
  // The service takes bare ids as well as links; the browser's own URL check must not stop them.
  it.each(['amazingGrc1', '  https://youtu.be/amazingGrc1 ', 'youtube.com/watch?v=amazingGrc1'])(
    'sends %j trimmed',
    async (text) => {
      const add = vi.fn().mockResolvedValue(null);
      render(<LinkForm add={add} label="label" />);
      fireEvent.change(screen.getByRole('textbox'), { target: { value: text } });
      fireEvent.click(screen.getByRole('button'));
      await vi.waitFor(() => expect(add).toHaveBeenCalledWith(text.trim()));
    },
  );
});
