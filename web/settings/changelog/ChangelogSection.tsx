import { SectionHint } from "../frame/blocks.tsx";
import { useAppVersion } from "../use-app-version.ts";
import { CHANGELOG } from "./changelog.ts";

export type ChangelogTag = "sua versão" | "mais recente" | null;

/** The running version wins over the newest entry's tag; a browser ("navegador") never matches a version. */
export function changelogTag(index: number, version: string, running: string | null): ChangelogTag {
  if (running !== null && version === running) return "sua versão";
  return index === 0 ? "mais recente" : null;
}

/** The release notes as a timeline, newest first, with the running version marked. */
export function ChangelogSection() {
  const running = useAppVersion();

  return (
    <>
      {running !== null && <SectionHint hint={`Você está na versão ${running}.`} />}
      <ol className="relative ml-[5px] flex flex-col gap-6 border-l border-line pl-5">
        {CHANGELOG.map((entry, index) => {
          const tag = changelogTag(index, entry.version, running);
          const lit = index === 0 || entry.version === running;
          return (
            <li key={`${entry.version}-${index}`} className="relative" data-version={entry.version}>
              <span
                aria-hidden
                className={`absolute -left-[25.5px] top-1 size-2.5 rounded-full ring-[3px] ring-bg ${
                  lit ? "bg-accent" : "bg-surface-3"
                }`}
              />
              <div className="flex flex-wrap items-baseline gap-x-2 gap-y-1">
                <span className="font-mono text-[12px] text-text-3">{`v${entry.version}`}</span>
                <span className="text-[14px] font-semibold text-text-1">{entry.title}</span>
                <span className="text-[11px] text-text-3">{entry.date}</span>
                {tag === "sua versão" && (
                  <span className="rounded bg-accent px-1.5 py-0.5 text-[10px] font-bold uppercase text-bg">
                    sua versão
                  </span>
                )}
                {tag === "mais recente" && (
                  <span className="rounded bg-surface-3 px-1.5 py-0.5 text-[10px] font-bold uppercase text-accent">
                    mais recente
                  </span>
                )}
              </div>
              <ul className="mt-2 flex list-disc flex-col gap-1 pl-4 text-[13px] leading-relaxed text-text-2 marker:text-text-3">
                {entry.items.map((item, i) => (
                  <li key={i}>{item}</li>
                ))}
              </ul>
            </li>
          );
        })}
      </ol>
    </>
  );
}
