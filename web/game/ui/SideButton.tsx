// A button of the game screen's side column.
export function SideButton({
  label,
  active,
  onClick,
  title,
}: {
  label: string;
  active?: boolean;
  onClick(): void;
  title?: string;
}) {
  return (
    <button
      type="button"
      title={title}
      onClick={onClick}
      className={`m2-press rounded-md px-3 py-1.5 text-left text-xs font-semibold text-white ${active ? "bg-[#2f9e63]" : "bg-[#14101cdd]"}`}
    >
      {label}
    </button>
  );
}
