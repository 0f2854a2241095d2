// Small building blocks shared by the editors: a labelled selector, a hint line and a row of
// action buttons that only managers see.
import { useId, type ReactNode } from 'react';

export interface SelectOption {
  readonly value: string;
  readonly label: string;
}

export function SelectField({
  label,
  value,
  options,
  onChange,
  disabled,
  testId,
  onFocus,
}: {
  readonly label: ReactNode;
  readonly value: string;
  readonly options: readonly SelectOption[];
  readonly onChange: (value: string) => void;
  readonly disabled?: boolean;
  readonly testId?: string;
  readonly onFocus?: () => void;
}) {
  const id = useId();
  return (
    <div className="field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <select
        id={id}
        value={value}
        disabled={disabled}
        data-testid={testId}
        onFocus={onFocus}
        onChange={(event) => onChange(event.target.value)}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </div>
  );
}

export function Hint({ children }: { readonly children: ReactNode }) {
  return <p className="editor-hint">{children}</p>;
}

export function EditorActions({ children }: { readonly children: ReactNode }) {
  return <div className="editor-actions">{children}</div>;
}
