/** The decorative layer behind the main window; the style sheet paints and moves it. */
export function Backdrop() {
  return (
    <div className="m2-backdrop" aria-hidden="true">
      <div className="m2-blob m2-blob-1" />
      <div className="m2-blob m2-blob-2" />
      <div className="m2-blob m2-blob-3" />
    </div>
  );
}
