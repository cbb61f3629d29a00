interface SliderProps {
  min: number;
  max: number;
  step: number;
  value: number;
  onChange(value: number): void;
  /** Where the slider sits and how wide it is. */
  className: string;
  "aria-label"?: string;
  "aria-labelledby"?: string;
}

/** A range input in the accent colour that reports numbers. */
export function Slider({ onChange, className, ...input }: SliderProps) {
  return (
    <input
      type="range"
      {...input}
      className={`${className} accent-[var(--color-accent)]`}
      onChange={(event) => onChange(Number(event.target.value))}
    />
  );
}
