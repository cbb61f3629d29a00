// Benchmark, not a test: composes room frames from the game's renderers in chromium, the plaza with 14 cats,
// festive snow and fog at 1280 × 720 at its fit zoom, and the night dungeon hall with about 30 lights and 240
// sprites at 1920 × 1080, and prints the frame times after a 2 s warm-up, the canvases made after it and the
// cold build times. Run: service/node_modules/.bin/tsx tests/e2e/web/bench-game-frames.ts
import { runGalleryBenches } from "../lib/gallery-bench.ts";

void runGalleryBenches([
  ["plaza", 1280, 720],
  ["dungeon", 1920, 1080],
]);
