import { describe, expect, it } from "vitest";
import { storyChapters } from "../core/story.ts";
import { stepNotes } from "./quest-text.ts";

describe("a melody step's notes", () => {
  const melody = storyChapters
    .flatMap((c) => c.steps)
    .find((s) => s.kind === "melody" && s.instrument === "ocarina")!;

  it.each([
    [false, "Ré · Fá · Lá"],
    [true, "D · F · A"],
  ])("with letters %s read %s, as the instrument panel names them", (letters, text) =>
    expect(stepNotes(melody, letters)).toBe(text),
  );

  it("are none for other steps", () => {
    const reach = storyChapters.flatMap((c) => c.steps).find((s) => s.kind === "reach")!;
    expect(stepNotes(reach, true)).toBeNull();
  });
});
