// The story's missions: the current chapter and its steps, the chapters to come and those done.
import { Check, Lock } from "lucide-react";
import type { StoryProgress } from "../core/records.ts";
import { currentChapter, storyChapters } from "../core/story.ts";
import { accents } from "./colours.ts";
import { goLabel, stepNotes, stepTouch } from "./quest-text.ts";

export function QuestsPanel({
  story,
  hereId,
  onGoTo,
  letters,
}: {
  story: StoryProgress;
  hereId: string;
  onGoTo(ownerId: string): void;
  /** Note names in letters, as the instrument panel's switch chose. */
  letters: boolean;
}) {
  const chapter = currentChapter(story);
  const later = chapter
    ? storyChapters.slice(storyChapters.indexOf(chapter) + 1).filter((c) => !story.done.includes(c.id))
    : [];
  const done = storyChapters.filter((c) => story.done.includes(c.id));
  const step = chapter?.steps[story.step];
  const go = step ? goLabel(step, hereId) : null;
  return (
    <div className="flex flex-col gap-4 text-sm">
      <section aria-label="Agora">
        <h3 className="mb-1 text-xs font-semibold uppercase opacity-70">Agora</h3>
        {chapter ? (
          <div className="flex flex-col gap-1.5">
            <p className="font-semibold">{chapter.title}</p>
            <p className="text-xs opacity-80">{chapter.about}</p>
            <ol className="flex flex-col gap-1">
              {chapter.steps.map((s, i) => {
                const touch = stepTouch(s, story);
                const notes = stepNotes(s, letters);
                const current = i === story.step;
                const extra = current
                  ? touch
                    ? ` (${touch.marks} de ${touch.items})`
                    : notes
                      ? `: ${notes}`
                      : ""
                  : "";
                return (
                  <li
                    key={i}
                    className={`flex items-center gap-1.5 rounded px-1.5 py-0.5 ${current ? "bg-white/10 font-semibold" : ""} ${i > story.step ? "opacity-50" : ""}`}
                  >
                    {i < story.step && (
                      <Check size={12} aria-label="feito" style={{ color: accents.party }} />
                    )}
                    <span className={i < story.step ? "line-through" : undefined}>{s.text + extra}</span>
                  </li>
                );
              })}
            </ol>
            <p
              className="text-xs"
              style={{ color: accents.quest }}
            >{`${chapter.coins} moedas ao terminar`}</p>
            {go && step && (
              <button
                type="button"
                className="m2-primary m2-press self-start rounded-md px-3 py-1 text-xs"
                onClick={() => onGoTo(step.place)}
              >
                {go}
              </button>
            )}
          </div>
        ) : (
          <p className="opacity-80">Você fez tudo o que a história tem por enquanto. Vem mais por aí.</p>
        )}
      </section>
      {later.length > 0 && (
        <section aria-label="Depois">
          <h3 className="mb-1 text-xs font-semibold uppercase opacity-70">Depois</h3>
          {later.map((c) => (
            <p key={c.id} className="flex items-center gap-1.5 opacity-60">
              <Lock size={12} aria-hidden />
              {c.title}
            </p>
          ))}
        </section>
      )}
      {done.length > 0 && (
        <section aria-label="Feitas">
          <h3 className="mb-1 text-xs font-semibold uppercase opacity-70">Feitas</h3>
          {done.map((c) => (
            <p key={c.id} className="flex items-center gap-1.5">
              <Check size={12} aria-hidden style={{ color: accents.party }} />
              <span className="flex-1">{c.title}</span>
              <span style={{ color: accents.quest }}>{`+${c.coins}`}</span>
            </p>
          ))}
        </section>
      )}
    </div>
  );
}
