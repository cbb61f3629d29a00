import { describe, expect, it } from "vitest";
import { isNamedPiece, placeFor } from "./places.ts";
import { emptyStory, type StoryProgress } from "./records.ts";
import {
  carriedInstruments,
  currentChapter,
  currentStep,
  noteStoneAt,
  openedGates,
  stepsDone,
  storyChapters,
  storyOpened,
  storyTargets,
} from "./story.ts";

const FOREST = "place:forest";
const story = (done: string[], step = 0, marks: string[] = []): StoryProgress => ({ done, step, marks });
const all = storyChapters.map((chapter) => chapter.id);

describe("story", () => {
  it.each<
    [string, StoryProgress, string | null, string | null, string[] | null, string[], Record<string, 1>]
  >([
    ["a new story", emptyStory(), "wake", "reach", ["watcher"], [], {}],
    [
      "the ocarina taken",
      story(["wake", "ocarina"]),
      "stones",
      "touch",
      ["stone1", "stone2", "stone3"],
      ["ocarina"],
      { watcher: 1 },
    ],
    [
      "one stone touched",
      story(["wake", "ocarina"], 0, ["stone2"]),
      "stones",
      "touch",
      ["stone1", "stone3"],
      ["ocarina"],
      { watcher: 1 },
    ],
    [
      "the gate opened",
      story(all.slice(0, 4)),
      "leave",
      "leave",
      ["trail"],
      ["ocarina"],
      { watcher: 1, gate: 1 },
    ],
    ["every chapter done", story(all), null, null, null, ["ocarina"], { watcher: 1, gate: 1 }],
    // The current chapter's steps before `step` count as done even before the service pays the chapter.
    [
      "the ocarina step passed, not yet paid",
      story(["wake"], 1),
      "ocarina",
      null,
      null,
      ["ocarina"],
      { watcher: 1 },
    ],
    [
      "chapters done out of order",
      story(["ocarina"]),
      "wake",
      "reach",
      ["watcher"],
      ["ocarina"],
      { watcher: 1 },
    ],
  ])("%s", (_, progress, chapter, step, targets, carried, opened) => {
    expect(currentChapter(progress)?.id ?? null).toBe(chapter);
    expect(currentStep(progress)?.kind ?? null).toBe(step);
    expect(storyTargets(progress, FOREST)).toEqual(targets);
    expect(storyTargets(progress, "place:lobby")).toBeNull();
    expect(carriedInstruments(progress)).toEqual(carried);
    expect(storyOpened(progress, FOREST)).toEqual(opened);
    expect(storyOpened(progress, "place:resort")).toEqual({});
  });

  it("lists the steps done in catalogue order and the gates their melodies opened", () => {
    expect(stepsDone(story(["call", "wake"])).map((step) => step.kind)).toEqual(["reach", "melody"]);
    expect(openedGates(story(["call"]), FOREST)).toEqual(["gate"]);
    expect(openedGates(story(["call"]), "place:lobby")).toEqual([]);
    expect(openedGates(story(["wake"]), FOREST)).toEqual([]);
  });

  it("finds the note of each singing stone", () => {
    expect(noteStoneAt(FOREST, "stone1")).toEqual({ instrument: "ocarina", note: 14, order: 0 });
    expect(noteStoneAt(FOREST, "stone3")).toEqual({ instrument: "ocarina", note: 21, order: 2 });
    expect(noteStoneAt(FOREST, "gate")).toBeNull();
    expect(noteStoneAt("place:lobby", "stone1")).toBeNull();
  });

  it("names only named pieces of its places", () => {
    for (const step of storyChapters.flatMap((chapter) => chapter.steps)) {
      const ids = [
        ...(step.items ?? []),
        ...(step.item ? [step.item] : []),
        ...(step.opens ? [step.opens] : []),
      ];
      for (const id of ids) {
        expect(isNamedPiece(id), id).toBe(true);
        expect(
          placeFor(step.place)?.items.some((item) => item.id === id),
          id,
        ).toBe(true);
      }
      if (step.to) expect(placeFor(step.to)).not.toBeNull();
    }
  });
});
