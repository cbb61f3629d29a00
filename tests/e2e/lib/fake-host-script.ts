import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build } from "rolldown";
import { repoRoot } from "./paths.ts";

/**
 * A script for a page's init hook that installs the web/host fake as the window with the label, before the page's
 * own scripts run. `network` settings (such as the version) are applied to the fake program first.
 */
export async function fakeHostScript(label: string, network: { version?: string } = {}): Promise<string> {
  const dir = await mkdtemp(join(tmpdir(), "murvela-fake-host-"));
  try {
    const entry = join(dir, "entry.ts");
    const fake = join(repoRoot, "web", "host", "fake.ts");
    await writeFile(
      entry,
      `import { createFakeHost } from ${JSON.stringify(fake)};
const host = createFakeHost({ label: ${JSON.stringify(label)} });
Object.assign(host.network, ${JSON.stringify(network)});
host.install();
(globalThis as { __MURVELA_FAKE_NETWORK__?: unknown }).__MURVELA_FAKE_NETWORK__ = host.network;
`,
    );
    const bundle = await build({ input: entry, write: false, output: { format: "iife" } });
    return bundle.output[0].code;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}
