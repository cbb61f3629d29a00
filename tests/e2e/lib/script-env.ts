// Imported first by a script run outside the test runner (a benchmark): the local service's starter finds its
// folder through the __dirname the runner gives every module, which a plain ES module has not.
import { join } from "node:path";
import { repoRoot } from "./paths.ts";

(globalThis as { __dirname?: string }).__dirname ??= join(repoRoot, "web/core/testing");
