// The current mission's small card at the top left.
import type { StoryProgress } from "../core/records.ts";
import { currentChapter, currentStep } from "../core/story.ts";
import { accents } from "./colours.ts";
import { goLabel, stepNotes, stepTouch } from "./quest-text.ts";

export function QuestCard({
  story,
  hereId,
  onGoTo,
  onOpen,
  letters,
}: {
  story: StoryProgress;
  hereId: string;
  onGoTo(ownerId: string): void;
  /** Note names in letters, as the instrument panel's switch chose. */
  letters: boolean;
  onOpen(): void;
}) {
  const chapter = currentChapter(story);
  const step = currentStep(story);
  if (!chapter || !step) return null;
  const notes = stepNotes(step, letters);
  const touch = stepTouch(step, story);
  const go = goLabel(step, hereId);
  return (
    <div className="w-56 rounded-lg bg-[#14101cdd] p-2 text-xs text-white" data-testid="quest-card">
      <button type="button" className="flex items-center gap-1.5 text-left font-semibold" onClick={onOpen}>
        <span className="h-2 w-2 flex-none rounded-full" style={{ background: accents.quest }} />
        {chapter.title}
      </button>
      <p className="mt-1 opacity-90">{step.text}</p>
      {notes && <p className="mt-1 font-semibold">{notes}</p>}
      {touch && (
        <div className="mt-1 flex items-center gap-2">
          <div className="h-1.5 flex-1 rounded-full bg-white/20">
            <div
              className="h-full rounded-full"
              style={{
                width: `${(touch.marks / Math.max(1, touch.items)) * 100}%`,
                background: accents.quest,
              }}
            />
          </div>
          <span>{`${touch.marks} de ${touch.items}`}</span>
        </div>
      )}
      {go && (
        <button
          type="button"
          className="m2-primary m2-press mt-1.5 rounded-md px-2 py-1 text-xs"
          onClick={() => onGoTo(step.place)}
        >
          {go}
        </button>
      )}
    </div>
  );
}
