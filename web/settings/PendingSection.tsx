/** A section whose pane is not in this build yet. */
export function PendingSection() {
  return <p className="text-[13px] text-text-3">Esta seção chega numa próxima versão.</p>;
}
