import type { ReactNode } from "react";

export interface SuggestionListProps<T> {
  /** The list's name, shown as its heading. */
  label: string;
  items: readonly T[];
  keyOf(item: T): string;
  highlight: number;
  onHighlight(index: number): void;
  onPick(item: T): void;
  renderItem(item: T): ReactNode;
  /** Heading and row looks that differ between the lists. */
  headingClassName?: string;
  rowAlign?: "items-center" | "items-baseline";
}

/** A list of suggestions above the composer, picked by pointer without taking the focus from the input. */
export function SuggestionList<T>({
  label,
  items,
  keyOf,
  highlight,
  onHighlight,
  onPick,
  renderItem,
  headingClassName = "",
  rowAlign = "items-center",
}: SuggestionListProps<T>) {
  return (
    <div className="m2-pop mb-2 rounded-lg p-1" role="listbox" aria-label={label}>
      <div className={`px-2 py-1 text-[11px] font-semibold tracking-wide text-text-3 ${headingClassName}`}>
        {label}
      </div>
      {items.map((item, i) => (
        <div
          key={keyOf(item)}
          role="option"
          aria-selected={i === highlight}
          className={`flex cursor-pointer ${rowAlign} gap-2 rounded-md px-2 py-1 text-[14px] ${
            i === highlight ? "bg-surface-3" : ""
          }`}
          onMouseEnter={() => onHighlight(i)}
          onMouseDown={(event) => {
            // Keeps the focus in the input.
            event.preventDefault();
            onPick(item);
          }}
        >
          {renderItem(item)}
        </div>
      ))}
    </div>
  );
}
