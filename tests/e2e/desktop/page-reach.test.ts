// What the program's own page can reach on the machine: no file: address (a file, a folder listing, an image),
// while the program still boots and signs in; and a call whose arguments cannot be written as JSON is still
// answered.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { holdBuiltPortForSuite, startOnBuiltPort } from "../lib/built-service.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { signInOnDesktop, startQuietDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { ana } from "../lib/people.ts";

// A 1 × 1 PNG, which an image element shows when it may load it.
const kPixelPng = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

let service: LocalService;
let display: Display;
let program: DesktopProgram;
let page: CdpPage;
const scratch = mkdtempSync(join(tmpdir(), "murvela-reach-"));
const js = (value: unknown) => JSON.stringify(value);

// The teardown waits for the setup, even one that timed out, so nothing it went on to start outlives the suite.
let setup: Promise<void> | undefined;

holdBuiltPortForSuite();

beforeAll(() => {
  setup = (async () => {
    writeFileSync(join(scratch, "pixel.png"), kPixelPng);
    service = await startOnBuiltPort();
    expect((await service.call("POST", "/test/seed", { users: [ana] })).status).toBe(200);
    display = await startDisplay();
    ({ program, page } = await startQuietDesktop(display));
    await page.until("the page's root", `!!document.querySelector("#root > *")`);
  })();
  return setup;
}, 180_000);

afterAll(async () => {
  await setup?.catch(() => {});
  page?.close();
  await program?.stop();
  await display?.stop();
  await service?.stop();
  rmSync(scratch, { recursive: true, force: true });
}, 300_000);

/** Sends one call through the relay as the page's bindings do, with its detail text as given. */
const relayCall = (id: number, detail: string) => `new Promise((resolve) => {
  document.addEventListener("murvela:answer", (event) => {
    const answer = JSON.parse(event.detail);
    if (answer.id === ${id}) resolve(answer);
  });
  document.dispatchEvent(new CustomEvent("murvela:invoke", { detail: ${detail} }));
})`;

describe("the program's page and the machine", () => {
  it("refuses file: addresses to fetch, XMLHttpRequest and images, and still signs in", async () => {
    const reached = await page.evaluate<Record<string, string>>(`(async () => {
      const fetched = await fetch("file:///etc/passwd").then(
        async (r) => "read " + (await r.text()).length + " characters",
        () => "refused",
      );
      const listed = await new Promise((resolve) => {
        const xhr = new XMLHttpRequest();
        xhr.onload = () => resolve("read " + xhr.responseText.length + " characters");
        xhr.onerror = () => resolve("refused");
        try {
          xhr.open("GET", "file:///etc/");
          xhr.send();
        } catch {
          resolve("refused");
        }
      });
      const image = await new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve("shown " + img.naturalWidth + "x" + img.naturalHeight);
        img.onerror = () => resolve("refused");
        img.src = ${js(`file://${join(scratch, "pixel.png")}`)};
      });
      return { fetched, listed, image };
    })()`);
    expect(reached).toEqual({ fetched: "refused", listed: "refused", image: "refused" });

    await signInOnDesktop(page, ana);
    await page.until(
      "the user panel",
      `!!document.querySelector(".m2-user-strip")?.innerText.includes("Ana")`,
    );
  });

  it("answers a call whose arguments are nested too deep to write, or hold a lone surrogate", async () => {
    const depth = 100_000;
    const deep = `'{"id":910001,"command":"log_dir","args":' + '{"a":'.repeat(${depth}) + '1' + '}'.repeat(${depth}) + '}'`;
    const tooDeep = await page.evaluate<{ ok: boolean; value: string }>(relayCall(910001, deep));
    expect(tooDeep.ok).toBe(false);
    expect(tooDeep.value).toMatch(
      /^invalid args for command `log_dir`: the arguments cannot be written as JSON/,
    );

    // Deep enough to pass the page's own writing, too deep for the shell to read.
    const nested = `'{"id":910002,"command":"log_dir","args":' + '{"a":'.repeat(5000) + '1' + '}'.repeat(5000) + '}'`;
    const deepForShell = await page.evaluate<{ ok: boolean; value: string }>(relayCall(910002, nested));
    expect(deepForShell).toEqual({
      id: 910002,
      ok: false,
      value: "invalid args for command `log_dir`: the arguments are nested deeper than 128 levels",
    });

    const surrogate = await page.evaluate<{ ok: boolean; value: string }>(
      relayCall(
        910003,
        `JSON.stringify({ id: 910003, command: "plugin:log|log", args: { level: 3, message: "\\ud800" } })`,
      ),
    );
    expect(surrogate.ok).toBe(false);
    expect(surrogate.value).toMatch(
      /^invalid args for command `plugin:log\|log`: the arguments are not valid UTF-8 text/,
    );
  });
});
