// A rounded label in the game screen's top left row.
import type { ReactNode } from "react";

export function Pill({ children, title }: { children: ReactNode; title?: string }) {
  return (
    <div
      title={title}
      className="flex items-center gap-1.5 rounded-full bg-[#14101cdd] px-3 py-1 text-xs font-semibold text-white"
    >
      {children}
    </div>
  );
}
