// The story's chapters and where the player stands in them. The service moves the progress and pays the coins;
// the client only derives from it what to show, what is opened and what the player carries.
import type { InstrumentId } from "./enums.ts";
import type { StoryProgress } from "./records.ts";

export type StoryStepKind = "reach" | "use" | "touch" | "melody" | "leave";

export interface StoryStep {
  kind: StoryStepKind;
  /** The ownerId of the place the step happens in. */
  place: string;
  item?: string;
  items?: readonly string[];
  instrument?: InstrumentId;
  notes?: readonly number[];
  text: string;
  /** The label of the button that performs the step. */
  action?: string;
  /** The instrument the step hands over. */
  gives?: InstrumentId;
  /** The piece the step opens. */
  opens?: string;
  /** The place the step leads to. */
  to?: string;
}

export interface StoryChapter {
  id: string;
  title: string;
  about: string;
  steps: readonly StoryStep[];
  coins: number;
}

const FOREST = "place:forest";
const STONE_NOTES = [14, 17, 21] as const;

export const storyChapters: readonly StoryChapter[] = [
  {
    id: "wake",
    title: "Uma noite quieta demais",
    about: "Você acordou sozinho na Mata Escondida. Tem alguma coisa de pedra mais adiante.",
    steps: [{ kind: "reach", place: FOREST, item: "watcher", text: "Ande até o Vigia de pedra" }],
    coins: 10,
  },
  {
    id: "ocarina",
    title: "A ocarina do Vigia",
    about: "Tem uma ocarina velha pendurada no pescoço do Vigia. Ninguém vai sentir falta.",
    steps: [
      {
        kind: "use",
        place: FOREST,
        item: "watcher",
        text: "Pegue a ocarina do Vigia",
        action: "Pegar a ocarina",
        gives: "ocarina",
      },
    ],
    coins: 15,
  },
  {
    id: "stones",
    title: "Três pedras, três notas",
    about: "Há três pedras que cantam espalhadas pela mata. Cada uma guarda uma nota.",
    steps: [
      {
        kind: "touch",
        place: FOREST,
        items: ["stone1", "stone2", "stone3"],
        instrument: "ocarina",
        notes: STONE_NOTES,
        text: "Encoste nas três pedras que cantam",
      },
    ],
    coins: 20,
  },
  {
    id: "call",
    title: "O Chamado",
    about: "O portão de pedra foi fechado com uma canção. As três notas, na ordem das pedras, devem abrir.",
    steps: [
      {
        kind: "melody",
        place: FOREST,
        item: "gate",
        instrument: "ocarina",
        notes: STONE_NOTES,
        text: "Toque as três notas na ocarina, perto do portão",
        opens: "gate",
      },
    ],
    coins: 30,
  },
  {
    id: "leave",
    title: "Sair da mata",
    about: "O portão abriu. Depois dele, a trilha desce pro vale.",
    steps: [
      {
        kind: "leave",
        place: FOREST,
        item: "trail",
        to: "place:resort",
        text: "Passe pelo portão e siga a trilha",
        action: "Seguir pela trilha",
      },
    ],
    coins: 25,
  },
];

/** The first chapter not done, in catalogue order; null when all are. */
export const currentChapter = (story: StoryProgress): StoryChapter | null =>
  storyChapters.find((chapter) => !story.done.includes(chapter.id)) ?? null;

export const currentStep = (story: StoryProgress): StoryStep | null =>
  currentChapter(story)?.steps[story.step] ?? null;

function doneSteps(story: StoryProgress): StoryStep[] {
  return storyChapters
    .filter((chapter) => story.done.includes(chapter.id))
    .flatMap((chapter) => chapter.steps);
}

/** Every step of the done chapters, then the current chapter's steps before the current one. */
export function stepsDone(story: StoryProgress): StoryStep[] {
  return [...doneSteps(story), ...(currentChapter(story)?.steps.slice(0, story.step) ?? [])];
}

/** Instruments handed over by done steps, without repeats; played anywhere as "carried:" pieces. */
export function carriedInstruments(story: StoryProgress): InstrumentId[] {
  const given = stepsDone(story).flatMap((step) => (step.kind === "use" && step.gives ? [step.gives] : []));
  return [...new Set(given)];
}

/** The pieces of the place opened by done melody steps. */
export const openedGates = (story: StoryProgress, place: string): string[] =>
  stepsDone(story).flatMap((step) =>
    step.kind === "melody" && step.place === place && step.opens ? [step.opens] : [],
  );

/** Pieces of the place changed by done steps: opened gates, and pieces that gave an instrument away. */
export function storyOpened(story: StoryProgress, place: string): Record<string, 1> {
  const opened: Record<string, 1> = {};
  for (const step of stepsDone(story)) {
    if (step.place !== place) continue;
    if (step.kind === "melody" && step.opens) opened[step.opens] = 1;
    if (step.kind === "use" && step.gives && step.item) opened[step.item] = 1;
  }
  return opened;
}

/** The pieces of the place the current step still asks for; null when the step is elsewhere. */
export function storyTargets(story: StoryProgress, place: string): string[] | null {
  const step = currentStep(story);
  if (!step || step.place !== place) return null;
  if (step.kind === "touch") return (step.items ?? []).filter((id) => !story.marks.includes(id));
  return step.item ? [step.item] : [];
}

export interface NoteStone {
  instrument: InstrumentId;
  note: number;
  /** The stone's position in its step. */
  order: number;
}

/** The note a stone sings, from the first touch step of the place that holds it. */
export function noteStoneAt(place: string, itemId: string): NoteStone | null {
  for (const chapter of storyChapters) {
    for (const step of chapter.steps) {
      if (step.kind !== "touch" || step.place !== place || !step.instrument || !step.notes) continue;
      const order = step.items?.indexOf(itemId) ?? -1;
      if (order >= 0) return { instrument: step.instrument, note: step.notes[order], order };
    }
  }
  return null;
}
