// The account and voice settings in the desktop program against the local service, as a new user goes through
// them: a new display name, user name and photo show in the user panel; a changed password signs in again while
// the old one is refused; the voice page's meter moves with the web engine's fake microphone playing a tone. The
// program's sound goes to a PulseAudio server of the test's own.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { holdBuiltPortForSuite, startOnBuiltPort } from "../lib/built-service.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { clickButton, signInOnDesktop, startQuietDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { artifactsDir } from "../lib/paths.ts";
import { waitFor } from "../lib/ports.ts";
import { toneWav } from "../lib/media-stack.ts";
import { ana } from "../lib/people.ts";
import { startPulse, type PrivatePulse } from "../lib/pulse.ts";

const kNewPassword = "outra-senha-da-ana";

let service: LocalService;
let display: Display;
let pulse: PrivatePulse;
let program: DesktopProgram;
let page: CdpPage;
const scratch = mkdtempSync(join(tmpdir(), "murvela-account-"));

const js = (value: unknown) => JSON.stringify(value);
const until = (what: string, expression: string) => page.until(what, expression);
const textShown = (text: string) => `document.body.innerText.includes(${js(text)})`;
const strip = `document.querySelector(".m2-user-strip")`;
// The open section's own controls; the navigation beside it names the same blocks.
const pane = '[role="dialog"] section';

/** Replaces a field's text as typing over a selection does. */
async function retype(selector: string, text: string): Promise<void> {
  await until(`the field ${selector}`, `!!document.querySelector(${js(selector)})`);
  await page.evaluate(
    `(() => { const f = document.querySelector(${js(selector)}); f.focus(); f.select(); })()`,
  );
  await page.insertText(text);
}

async function openSettings(section: string): Promise<void> {
  await clickButton(page, "Configurações", ".m2-user-strip");
  await clickButton(page, section, 'nav[aria-label="Configurações"]');
}

const buttonIn = (text: string) =>
  `[...document.querySelectorAll('${pane} button')].find((b) => b.textContent.trim() === ${js(text)})`;

const closeSettings = () => clickButton(page, "Fechar (Esc)");

async function shoot(name: string): Promise<void> {
  writeFileSync(join(artifactsDir, name), await page.screenshot());
}

// The teardown waits for the setup, even one that timed out, so nothing it went on to start outlives the suite.
let setup: Promise<void> | undefined;

holdBuiltPortForSuite();

beforeAll(() => {
  setup = (async () => {
    service = await startOnBuiltPort();
    expect((await service.call("POST", "/test/seed", { users: [ana] })).status).toBe(200);
    display = await startDisplay();
    pulse = await startPulse();
    // The fake microphone rather than one on the PulseAudio server: on a loaded two-core machine the web engine
    // took minutes to open a PulseAudio source while its device list opened and stopped the same source.
    const tone = join(scratch, "tone.wav");
    // A quiet tone, so that the highest gate threshold stays above it.
    toneWav(tone, 440, 2, 48000, 6000);
    ({ program, page } = await startQuietDesktop(display, {
      ...pulse.env,
      QTWEBENGINE_CHROMIUM_FLAGS: `--use-fake-device-for-media-stream --use-file-for-fake-audio-capture=${tone}`,
    }));
    mkdirSync(artifactsDir, { recursive: true });
  })();
  return setup;
}, 180_000);

afterAll(async () => {
  await setup?.catch(() => {});
  page?.close();
  await program?.stop();
  await pulse?.stop();
  await display?.stop();
  await service?.stop();
  rmSync(scratch, { recursive: true, force: true });
}, 300_000);

it("a new display name, user name and photo show in the user panel", async () => {
  await signInOnDesktop(page, ana);
  await until("the user panel", `!!${strip}?.innerText.includes("Ana")`);
  await openSettings("Minha conta");

  await retype('input[aria-label="Nome de exibição"]', "Ana Souza 🐾");
  await until("the display name's count", textShown("Pode ter espaço, acento e emoji — 11 de 32."));
  await page.press("Enter", "Enter", 13);
  await until("the new name in the user panel", `${strip}.innerText.includes("Ana Souza 🐾")`);

  await retype('input[aria-label="Nome de usuário"]', "ana.souza");
  // The fixed "@" sits inside the field at the height of the text, also in the program's older web engine.
  const offset = await page.evaluate<number>(`(() => {
    const field = document.querySelector('input[aria-label="Nome de usuário"]');
    const at = [...field.parentElement.querySelectorAll("span")].find((s) => s.textContent.trim() === "@");
    const text = document.createRange();
    text.selectNodeContents(at);
    const [a, b] = [text.getBoundingClientRect(), field.getBoundingClientRect()];
    return Math.abs(a.top + a.height / 2 - (b.top + b.height / 2));
  })()`);
  expect(offset).toBeLessThan(2);
  await until("the free user name", textShown("@ana.souza está livre."));
  await page.press("Enter", "Enter", 13);
  await until("the saved user name", `!${textShown("está livre.")}`);
  expect(await page.evaluate(`document.querySelector('input[aria-label="Nome de usuário"]').value`)).toBe(
    "ana.souza",
  );

  // The photo: the page's own picture as the file a person picks, cut in the cropper and sent.
  const photo = join(scratch, "foto.png");
  writeFileSync(photo, await page.screenshot());
  const { root } = await page.send<{ root: { nodeId: number } }>("DOM.getDocument");
  const { nodeId } = await page.send<{ nodeId: number }>("DOM.querySelector", {
    nodeId: root.nodeId,
    selector: 'input[aria-label="Foto de perfil"]',
  });
  await page.send("DOM.setFileInputFiles", { nodeId, files: [photo] });
  await until("the cropper", textShown("Ajustar foto"));
  await shoot("settings-account-cropper.png");
  await clickButton(page, "Usar");
  await until("the photo in the user panel", `${strip}.querySelector("img")?.naturalWidth > 0`);
  await until("the upload to end", `!${textShown("Enviando…")}`);
  await shoot("settings-account.png");
  await closeSettings();
  await until("the settings to close", `!document.querySelector('nav[aria-label="Configurações"]')`);
});

it("a changed password signs in again; the old one is refused", async () => {
  await openSettings("Minha conta");
  await page.typeInto('input[placeholder="Senha atual"]', ana.password);
  await page.typeInto('input[placeholder="Nova senha (8+ caracteres)"]', kNewPassword);
  await page.typeInto('input[placeholder="Confirmar nova senha"]', kNewPassword);
  await clickButton(page, "Trocar senha", pane);
  await until("the password changed", textShown("Senha alterada."));

  await clickButton(page, "Sair da conta", 'nav[aria-label="Configurações"]');
  await clickButton(page, "Sair (Ana Souza 🐾)");
  await signInOnDesktop(page, ana);
  await until(
    "the old password refused",
    `document.querySelector('[role="alert"]')?.textContent === "E-mail ou senha incorretos."`,
  );
  expect(await page.evaluate(`!!document.querySelector(".m2-user-strip")`)).toBe(false);

  await retype('input[placeholder="Senha"]', kNewPassword);
  await clickButton(page, "Entrar");
  await until("signed in again", `!!${strip}?.innerText.includes("Ana Souza 🐾")`);
});

/** How many of the meter's segments show each tone. */
const meterTones = () =>
  page.evaluate<
    Record<string, number>
  >(`[...document.querySelectorAll('[data-testid="mic-meter"] [data-tone]')]
    .reduce((n, s) => ({ ...n, [s.dataset.tone]: (n[s.dataset.tone] ?? 0) + 1 }), {})`);
const statusText = () =>
  page.evaluate<string>(`document.querySelector('${pane} [role="status"]')?.textContent ?? ""`);

// Listing and opening the microphone waits on the web engine's media service, slow on a loaded machine.
const kMicrophoneMs = 90_000;

/** Waits until the meter and the status line agree with `expected`; a failure says what they showed last. */
async function untilMeter(
  what: string,
  expected: (tones: Record<string, number>, status: string) => boolean,
) {
  let last = "";
  await waitFor(
    what,
    async () => {
      const [tones, status] = [await meterTones(), await statusText()];
      last = `${JSON.stringify(tones)} "${status}"`;
      return expected(tones, status) || undefined;
    },
    kMicrophoneMs,
  ).catch((error: Error) => {
    throw new Error(`${error.message}; the meter showed ${last}`);
  });
}

// A try that failed may have left the settings open, the gate manual or the test paused: each step starts from
// whatever it finds.
it("the voice page's meter moves with the chosen microphone", async () => {
  if (!(await page.evaluate(`!!document.querySelector('nav[aria-label="Configurações"]')`)))
    await clickButton(page, "Configurações", ".m2-user-strip");
  await clickButton(page, "Voz e vídeo", 'nav[aria-label="Configurações"]');
  const picker = `document.querySelector('${pane} button[aria-label="Microfone"][aria-haspopup="listbox"]')`;
  const fakeMic = `[...document.querySelectorAll('[role="listbox"][aria-label="Microfone"] [role="option"]')].find((o) => o.textContent === "Fake Audio Input 1")`;
  // The devices come from the web engine a moment after the section shows; until then the list does not open.
  const listbox = `document.querySelector('[role="listbox"][aria-label="Microfone"]')`;
  await waitFor(
    "the fake microphone listed",
    async () => {
      if (await page.evaluate(`!!${fakeMic}`)) return true;
      if (await page.evaluate(`!!${picker} && !${listbox}`)) await page.evaluate(`${picker}.click()`);
      return undefined;
    },
    kMicrophoneMs,
  );
  await page.evaluate(`${fakeMic}.click()`);
  await until("the fake microphone chosen", `${picker}.textContent === "Fake Audio Input 1"`);
  await clickButton(page, "Desligada", pane);
  if (await page.evaluate(`!!${buttonIn("Testar mic")}`)) await clickButton(page, "Testar mic", pane);

  // The tone stands well above the meter's floor.
  const lit = (t: Record<string, number>) => (t.accent ?? 0) + (t.red ?? 0);
  await untilMeter(
    "the meter lit",
    (t, status) => lit(t) >= 10 && status === "Fale alguma coisa — a barra deve acender.",
  );
  await shoot("settings-voice-desktop.png");

  // In the manual gate the tone is above the lowest threshold and below the highest; the slider's keys set them
  // whatever an earlier try left.
  const slider = `document.querySelector('input[aria-label="Limiar da sensibilidade"]')`;
  const manualHint = " Arraste até a barra ficar cinza no silêncio e verde quando falar.";
  await clickButton(page, "Manual", pane);
  await until("the threshold's slider", `!!${slider}`);
  await page.evaluate(`${slider}.focus()`);
  await page.press("Home", "Home", 36);
  await untilMeter(
    "the gate open",
    (t, status) =>
      lit(t) >= 10 &&
      status.endsWith(manualHint) &&
      /^Microfone aberto \(-\d+ dB · limiar -90 dB\)\.$/.test(status.replace(manualHint, "")),
  );
  await page.press("End", "End", 35);
  await untilMeter(
    "the gate shut",
    (t, status) =>
      (t.grey ?? 0) >= 12 &&
      /^Silêncio — abaixo do limiar \(-\d+ dB · limiar -10 dB\)\.$/.test(status.replace(manualHint, "")) &&
      status.endsWith(manualHint),
  );
  await shoot("settings-voice-desktop-gate.png");
  await clickButton(page, "Desligada", pane);

  await clickButton(page, "Pausar teste", pane);
  await untilMeter("the meter dark", (t, status) => t.dark === 24 && status === "Teste pausado.");
  await clickButton(page, "Testar mic", pane);
  await untilMeter("the meter lit again", (t) => lit(t) >= 10);
  await closeSettings();
}, 600_000);
