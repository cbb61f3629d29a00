/** The accent line a drop would go to, drawn inside the row's top or bottom edge. */
export function DropLine({ className }: { className: string }) {
  if (!className) return null;
  return (
    <span
      aria-hidden
      className={`pointer-events-none absolute inset-x-1 h-0.5 rounded bg-accent ${
        className === "m2-drop-before" ? "top-0" : "bottom-0"
      }`}
    />
  );
}
