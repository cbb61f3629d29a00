// The settings in the desktop program against the local service and an update host on 127.0.0.1: what is new
// marks the running version, and About finds the newer version, offers it and shows the download.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { holdBuiltPortForSuite, startOnBuiltPort } from "../lib/built-service.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, withKeyring, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { artifactsDir, murvelaTestBuild, repoRoot } from "../lib/paths.ts";
import { ana } from "../lib/people.ts";
import { makeTestKey, serveUpdate, type UpdateServer } from "../mainwin/update-server.ts";

const kNewVersion = "0.1.173";

let service: LocalService;
let display: Display;
let program: DesktopProgram;
let page: CdpPage;
let updates: UpdateServer;

// Before the page's own scripts on every load: no season, no style chooser, and a note of every text the
// About section's update button showed.
const SETUP = `
  localStorage.setItem("dravo.seasonOverride", "off");
  localStorage.setItem("dravo.uiVersionChosen", "1");
  window.__updateTexts = [];
  new MutationObserver(() => {
    for (const b of document.querySelectorAll(".m2-screen button")) {
      const t = b.textContent;
      if (/^(Procur|Baixando|Atualizar para)/.test(t) && !window.__updateTexts.includes(t)) window.__updateTexts.push(t);
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
`;

// The teardown waits for the setup, even one that timed out, so nothing it went on to start outlives the suite.
let setup: Promise<void> | undefined;

holdBuiltPortForSuite();

beforeAll(() => {
  setup = (async () => {
    service = await startOnBuiltPort();
    const seeded = await service.call("POST", "/test/seed", { users: [ana] });
    expect(seeded.status).toBe(200);
    // Signed by a key the program does not trust: the download runs and is refused, so nothing restarts.
    const archive = Buffer.from("not really an archive");
    updates = await serveUpdate(kNewVersion, archive, makeTestKey().sign(archive));
    display = await startDisplay();
    program = await startDesktop(
      display,
      {
        MURVELA_TEST_UPDATER_PUBKEY: makeTestKey().pubkey,
        MURVELA_TEST_UPDATER_ENDPOINTS: updates.endpoints,
      },
      [withKeyring, "sh", "-c", `exec '${murvelaTestBuild}'`, "sh"],
    );
    page = await program.page((url) => url.startsWith("murvela://app/"));
    await page.send("Page.enable");
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: SETUP });
    await page.reload();
  })();
  return setup;
}, 150_000);

afterAll(async () => {
  await setup?.catch(() => {});
  page?.close();
  await program?.stop();
  await display?.stop();
  await updates?.close();
  await service?.stop();
}, 300_000);

const js = (value: unknown) => JSON.stringify(value);
const until = (what: string, expression: string) => page.until(what, expression);
const buttonNamed = (text: string) =>
  `[...document.querySelectorAll("button")].find((b) => b.textContent === ${js(text)} || b.getAttribute("aria-label") === ${js(text)})`;
// The title bar offers the same update; these are the settings' own buttons.
const settingsButton = (text: string) =>
  `[...document.querySelectorAll(".m2-screen button")].find((b) => b.textContent === ${js(text)})`;
const textShown = (text: string) => `document.body.innerText.includes(${js(text)})`;

it("marks the running version in what is new and offers the newer one in About", async () => {
  // A second try finds Ana still signed in, from the keyring.
  await until(
    "the sign-in screen or the signed-in window",
    `!!${buttonNamed("Entrar")} || !!${buttonNamed("Configurações")}`,
  );
  if (await page.evaluate<boolean>(`!!${buttonNamed("Entrar")}`)) {
    await page.typeInto('input[placeholder="E-mail"]', ana.email);
    await page.typeInto('input[placeholder="Senha"]', ana.password);
    await page.evaluate(`${buttonNamed("Entrar")}.click()`);
  }
  await until("the settings button", `!!${buttonNamed("Configurações")}`);
  await page.evaluate(`${buttonNamed("Configurações")}.click()`);

  await until("the settings", `!!${buttonNamed("Novidades")}`);
  await page.evaluate(`${buttonNamed("Novidades")}.click()`);
  await until("the running version's tag", textShown("Você está na versão 0.1.172."));
  const tags = await page.evaluate<string[]>(
    `[...document.querySelectorAll("li[data-version] span")].map((s) => s.textContent).filter((t) => t === "sua versão" || t === "mais recente")`,
  );
  expect(tags).toEqual(["sua versão"]);
  expect(
    await page.evaluate(
      `document.querySelector('li[data-version="0.1.172"]').textContent.includes("sua versão")`,
    ),
  ).toBe(true);

  await page.evaluate(`${buttonNamed("Sobre")}.click()`);
  await until("the version line", textShown("Versão 0.1.172 · desktop"));
  await until("the update button", `!!${settingsButton("Procurar atualização")}`);
  await page.evaluate(`${settingsButton("Procurar atualização")}.click()`);
  await until("the offer", `!!${settingsButton(`Atualizar para v${kNewVersion}`)}`);
  await page.evaluate(`${settingsButton(`Atualizar para v${kNewVersion}`)}.click()`);
  // The refused download puts the button back; on its way it said it was downloading.
  await until(
    "the button back",
    `!!${settingsButton("Procurar atualização")} && window.__updateTexts.some((t) => t.startsWith("Baixando"))`,
  );
  const texts = await page.evaluate<string[]>("window.__updateTexts");
  expect(texts.slice(0, 3)).toEqual([
    "Procurar atualização",
    "Procurando…",
    `Atualizar para v${kNewVersion}`,
  ]);
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(join(artifactsDir, "settings-about-desktop.png"), await page.screenshot());
});
