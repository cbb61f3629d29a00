// Benchmark, not a test: drives the real game world in headless chromium, the plaza with 14 walking cats, festive
// snow and fog at 1280 × 720 at its fit zoom, and the night dungeon hall with its lights at 1920 × 1080 at the
// world's least zoom; prints the p95 of update + draw, the idle draws per second focused, unfocused and hidden, the
// canvases made after the warm-up and the overlay's mutations on idle frames; then the same hall in a fight, the
// boss, 24 monsters and powers cast all the time.
// Run: service/node_modules/.bin/tsx tests/e2e/web/bench-game-world.ts [world-plaza|world-dungeon|world-fight…]
import { runGalleryBenches } from "../lib/gallery-bench.ts";

void runGalleryBenches(
  [
    ["world-plaza", 1280, 720],
    ["world-dungeon", 1920, 1080],
    ["world-fight", 1920, 1080],
  ],
  process.argv.slice(2),
);
