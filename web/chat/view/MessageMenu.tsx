import { useEscapeLayer } from "../../shell/dialogs/escape-layers.ts";

export interface MenuItem {
  label: string;
  danger?: boolean;
  separatorBefore?: boolean;
  act(): void;
}

/** A small context menu at the pointer; any press elsewhere or Escape closes it. */
export function MessageMenu({
  x,
  y,
  title,
  items,
  onClose,
}: {
  x: number;
  y: number;
  title: string;
  items: () => readonly MenuItem[];
  onClose(): void;
}) {
  useEscapeLayer(true, onClose);
  return (
    <div
      className="fixed inset-0 z-[60]"
      onMouseDown={onClose}
      onContextMenu={(e) => (e.preventDefault(), onClose())}
    >
      <div
        role="menu"
        aria-label={title}
        className="m2-pop absolute w-[220px] rounded-lg p-1"
        style={{ left: Math.min(x, window.innerWidth - 230), top: Math.min(y, window.innerHeight - 240) }}
        onMouseDown={(e) => e.stopPropagation()}
      >
        <div className="truncate px-2 py-1 text-[11px] font-semibold text-text-3">{title}</div>
        {items().map((item) => (
          <div key={item.label}>
            {item.separatorBefore && <div className="my-1 h-px bg-line" />}
            <button
              type="button"
              role="menuitem"
              className={`block w-full rounded px-2 py-1.5 text-left text-[13px] hover:bg-surface-2 ${
                item.danger ? "text-danger" : "text-text-1"
              }`}
              onClick={() => {
                onClose();
                item.act();
              }}
            >
              {item.label}
            </button>
          </div>
        ))}
      </div>
    </div>
  );
}
