import { MembersToggleButton, OpenNavButton } from "../../shell/layout/LayoutButtons.tsx";

/** The place of a view that is not built yet: its title and an empty pane, with the narrow-screen ways out. */
export function PendingView({ title, members = false }: { title: string; members?: boolean }) {
  return (
    <section className="flex min-h-0 flex-1 flex-col" aria-label={title}>
      <header className="flex h-12 shrink-0 items-center gap-2 border-b border-line px-3 max-md:h-14">
        <OpenNavButton />
        <h1 className="min-w-0 flex-1 truncate text-[15px] font-semibold">{title}</h1>
        {members && <MembersToggleButton />}
      </header>
      <div className="flex-1" />
    </section>
  );
}
