// How a story step reads in the quest card and the missions panel.
import { placeFor } from "../core/places.ts";
import type { StoryStep } from "../core/story.ts";
import type { StoryProgress } from "../core/records.ts";
import { noteLabel } from "../music/instrument-keys.ts";

/** A melody step's notes, named as the instrument panel names them (solfège, or letters when switched). */
export const stepNotes = (step: StoryStep, letters: boolean): string | null =>
  step.kind === "melody" && step.instrument && step.notes
    ? step.notes.map((note) => noteLabel(step.instrument!, note, letters)).join(" · ")
    : null;

export function stepTouch(step: StoryStep, story: StoryProgress): { marks: number; items: number } | null {
  if (step.kind !== "touch") return null;
  const items = step.items ?? [];
  return { marks: items.filter((id) => story.marks.includes(id)).length, items: items.length };
}

/** "Ir pra " and the step's place, when it is not the room shown. */
export const goLabel = (step: StoryStep, hereId: string): string | null =>
  step.place === hereId ? null : `Ir pra ${placeFor(step.place)?.name ?? "lá"}`;
