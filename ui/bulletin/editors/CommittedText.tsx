// A text field that keeps what is typed to itself and hands it over only when editing ends.
// Chinese input methods compose a word over several key presses; committing (or leaving the
// field on Enter) in the middle of that would store half a word, so a commit asked for during
// a composition waits for the composition to end.
import { useEffect, useId, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';

interface CommittedTextProps {
  readonly label: ReactNode;
  readonly value: string;
  readonly onCommit: (text: string) => void;
  readonly multiline?: boolean;
  readonly rows?: number;
  readonly disabled?: boolean;
  readonly placeholder?: string;
  readonly maxLength?: number;
  /** Whether the typed text counts as a change; by default any difference does. */
  readonly differs?: (typed: string, stored: string) => boolean;
  readonly onFocus?: () => void;
  readonly onInput?: () => void;
  readonly testId?: string;
}

const plainDiffers = (typed: string, stored: string) => typed !== stored;

export function CommittedText({
  label,
  value,
  onCommit,
  multiline = false,
  rows = 3,
  disabled,
  placeholder,
  maxLength,
  differs = plainDiffers,
  onFocus,
  onInput,
  testId,
}: CommittedTextProps) {
  const id = useId();
  const [draft, setDraft] = useState(value);
  const composing = useRef(false);
  const commitWaiting = useRef(false);
  const draftRef = useRef(draft);
  draftRef.current = draft;

  // A value changed from outside (a live update, a roster sync) replaces what is shown.
  useEffect(() => {
    setDraft(value);
  }, [value]);

  const commit = () => {
    const text = draftRef.current;
    if (differs(text, value)) onCommit(text);
  };

  const requestCommit = (nativeComposing: boolean) => {
    if (composing.current || nativeComposing) commitWaiting.current = true;
    else commit();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>) => {
    if (multiline || event.key !== 'Enter') return;
    // 229 is what browsers report for keys that an input method consumes.
    if (composing.current || event.nativeEvent.isComposing || event.keyCode === 229) return;
    event.preventDefault();
    event.currentTarget.blur();
  };

  const shared = {
    id,
    value: draft,
    disabled,
    placeholder,
    maxLength,
    'data-testid': testId,
    onChange: (event: { target: { value: string } }) => {
      setDraft(event.target.value);
      onInput?.();
    },
    onFocus,
    onBlur: (event: { nativeEvent: Event }) =>
      requestCommit((event.nativeEvent as Event & { isComposing?: boolean }).isComposing === true),
    onKeyDown,
    onCompositionStart: () => {
      composing.current = true;
    },
    onCompositionEnd: (event: { currentTarget: { value: string } }) => {
      composing.current = false;
      draftRef.current = event.currentTarget.value;
      if (commitWaiting.current) {
        commitWaiting.current = false;
        commit();
      }
    },
  };

  return (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      {multiline ? <textarea rows={rows} {...shared} /> : <input type="text" {...shared} />}
    </div>
  );
}
