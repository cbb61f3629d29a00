import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";

export const repoRoot = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
export const webDist = join(repoRoot, "web", "dist");
export const buildDir = process.env.MURVELA_BUILD_DIR ?? join(repoRoot, "build");
export const murvelaBinary = join(buildDir, "murvela");
/** The program as a test build: it takes its update key and addresses from MURVELA_TEST_UPDATER_*. */
export const murvelaTestBuild = join(buildDir, "murvela_test_build");
export const artifactsDir = join(repoRoot, "build", "e2e-artifacts");
