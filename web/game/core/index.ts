// The game's shared core: records, catalogues, rules and the arena simulation, with no DOM, canvas or React, so
// that the local service imports it as it imports web/core.
//
// Design rule: anything all clients must agree on (place ids, paths, validation, boss patterns, meteor tiles,
// summons, story state) is decided by `seededUnit` and integer or floor maths (`Math.imul`, `>>>`).
// Trigonometry only places things and is tested with a tolerance. Time comes from an injected clock, randomness
// that need not agree (strike seed, minion jitter) from an injected source.
//
// The frame schemas import enums.ts and records.ts directly, so they load without the text catalogues.
export * from "./enums.ts";
export * from "./records.ts";
export * from "./catalogues.ts";
export * from "./places.ts";
export * from "./rules.ts";
export * from "./story.ts";
export * from "./clock.ts";
export * from "./arena.ts";
export * from "./fight.ts";
