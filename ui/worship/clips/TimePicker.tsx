// Hours, minutes and seconds as three lists, offering only times between the bounds.
import { pickPart, pickerChoices } from '../clipRows';

const two = (n: number) => String(n).padStart(2, '0');

export function TimePicker(props: {
  readonly value: number;
  readonly min: number;
  readonly max: number;
  readonly disabled?: boolean;
  readonly label: string;
  onChange(seconds: number): void;
  onCommit(): void;
}) {
  const { value, min, max } = props;
  const choices = pickerChoices(value, min, max);
  const part = (name: 'h' | 'm' | 's', options: number[], label: string) => (
    <select
      className="input"
      aria-label={label}
      value={choices.value[name]}
      disabled={props.disabled}
      onChange={(event) => props.onChange(pickPart(value, min, max, name, Number(event.target.value)))}
      onBlur={props.onCommit}
    >
      {options.map((n) => (
        <option key={n} value={n}>
          {two(n)}
        </option>
      ))}
    </select>
  );
  return (
    <span className="time-picker" role="group" aria-label={props.label}>
      {part('h', choices.hours, 'hours')}:{part('m', choices.minutes, 'minutes')}:
      {part('s', choices.seconds, 'seconds')}
    </span>
  );
}
