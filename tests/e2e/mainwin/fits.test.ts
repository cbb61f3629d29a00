// Every view of the main window fits the smallest window the program allows (960 × 620) and its first size
// (1200 × 780) at each UI scale it offers: the named controls of each view lie inside the window and nothing covers
// them where a click lands. The game's views have their own test.
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { ana, bia } from "../lib/people.ts";
import { kWaitMs } from "../lib/ports.ts";
import type { StaticServer } from "../lib/static-server.ts";
import { kQuietStart, signInWithForm, startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let service: LocalService;
let site: StaticServer;

beforeAll(async () => {
  stack = await startWebStack("mainwin-fits");
  ({ service, site } = stack);
  const seeded = await service.call("POST", "/test/seed", {
    users: [ana, bia],
    servers: [
      {
        name: "Gatos",
        owner: "ana",
        members: ["bia"],
        textChannels: ["geral"],
        roles: [{ name: "moderação", members: ["bia"] }],
      },
    ],
  });
  expect(seeded.status).toBe(200);
}, 480_000);

afterAll(() => stack?.stop());

/** Where a control fails to fit: outside the window, or covered at its centre; none when it fits. */
async function misfit(page: Page, control: Locator): Promise<string | null> {
  await control.waitFor({ timeout: kWaitMs });
  const box = await control.boundingBox();
  const view = page.viewportSize()!;
  if (!box) return "not drawn";
  const [right, bottom] = [box.x + box.width, box.y + box.height];
  if (box.x < -0.5 || box.y < -0.5 || right > view.width + 0.5 || bottom > view.height + 0.5)
    return `outside the window at ${Math.round(box.x)},${Math.round(box.y)} ${Math.round(box.width)}×${Math.round(box.height)}`;
  const hit = await control.evaluate(
    (element, [x, y]) => {
      const found = document.elementFromPoint(x, y);
      if (!found || element === found || element.contains(found)) return null;
      return `${found.tagName.toLowerCase()}.${String(found.className).split(" ").slice(0, 3).join(".")}`;
    },
    [box.x + box.width / 2, box.y + box.height / 2],
  );
  return hit && `covered by ${hit}`;
}

/** The misfits among the named controls of a view. */
async function misfits(page: Page, controls: Record<string, Locator>): Promise<Record<string, string>> {
  const found: Record<string, string> = {};
  for (const [name, control] of Object.entries(controls)) {
    const wrong = await misfit(page, control);
    if (wrong) found[name] = wrong;
  }
  return found;
}

/** Steps the UI scale with the program's own keys, from 100 %. */
async function scaleTo(page: Page, scale: number): Promise<void> {
  await page.keyboard.press("Control+0");
  const steps = { 0.9: ["Control+-"], 1: [], 1.1: ["Control+="], 1.25: ["Control+=", "Control+="] }[scale]!;
  for (const key of steps) await page.keyboard.press(key);
  await expect.poll(() => page.evaluate(() => document.documentElement.style.zoom)).toBe(String(scale));
}

const kSizes = [
  { width: 960, height: 620 },
  { width: 1200, height: 780 },
];
const kScales = [0.9, 1, 1.1, 1.25];

describe.each(kSizes)("a $width × $height window", (size) => {
  let page: Page;
  beforeAll(async () => {
    page = await (await stack.context({ viewport: size, initScript: kQuietStart })).newPage();
    await signInWithForm(page, site.url, ana);
    await composer().waitFor({ timeout: kWaitMs });
  }, 240_000);
  afterAll(() => page?.context().close());

  const composer = () => page.getByRole("textbox", { name: "Mensagem para #geral" });
  // Each case starts from the channel as the page opens, whatever the case before left open.
  const fresh = async (scale: number) => {
    await page.reload();
    await composer().waitFor({ timeout: kWaitMs });
    await scaleTo(page, scale);
  };

  it.each(kScales)("at %d: the channel, its pickers and the member list fit", async (scale) => {
    await fresh(scale);
    const members = page.getByRole("complementary", { name: "Membros" });
    const membersShown = await members.isVisible();
    expect(
      await misfits(page, {
        composer: composer(),
        send: page.getByRole("button", { name: "Enviar mensagem" }),
        attach: page.getByRole("button", { name: "Enviar arquivo" }),
        channel: page.getByRole("button", { name: "geral" }),
        addServer: page.getByRole("button", { name: "Adicionar servidor" }),
        ...(membersShown
          ? { member: members.getByText("Bia") }
          : { membersButton: page.getByRole("button", { name: "Membros" }) }),
      }),
    ).toEqual({});
    if (!membersShown) {
      // where the list does not stand beside the chat, it opens over it on request
      await page.getByRole("button", { name: "Membros" }).click();
      expect(
        await misfits(page, {
          member: members.getByText("Bia"),
          back: members.getByRole("button", { name: "Voltar" }),
        }),
      ).toEqual({});
      await members.getByRole("button", { name: "Voltar" }).click();
      await members.waitFor({ state: "detached" });
    }
    // the chat column is the widest: messages do not wrap every two words
    const chatWidth = (await page.getByRole("region", { name: "#geral" }).boundingBox())!.width;
    if (membersShown) expect(chatWidth).toBeGreaterThan((await members.boundingBox())!.width * 1.5);
    expect(chatWidth / scale).toBeGreaterThanOrEqual(360);

    await page.getByRole("button", { name: "GIF", exact: true }).click();
    const gifs = page.getByRole("dialog", { name: "GIFs" });
    await gifs.getByText("Em alta").waitFor();
    expect(
      await misfits(page, {
        gifPicker: gifs,
        gifSearch: gifs.getByRole("textbox", { name: "Buscar GIF" }),
        gifClose: gifs.getByRole("button", { name: "Fechar" }),
        firstGif: gifs.getByRole("button").nth(1),
      }),
    ).toEqual({});
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "Emojis" }).click();
    const emoji = page.getByRole("dialog", { name: "Emojis" });
    expect(
      await misfits(page, {
        emojiPicker: emoji,
        emojiSearch: emoji.getByRole("textbox", { name: "Buscar emoji" }),
        firstTab: emoji.getByRole("tab").first(),
      }),
    ).toEqual({});
  });

  it.each(kScales)(
    "at %d: home, its friends, the add-server dialog and the quick switcher fit",
    async (scale) => {
      await fresh(scale);
      await page.getByRole("button", { name: "Início" }).click();
      await page.getByRole("button", { name: /^Amigos/ }).click();
      const friends = page.getByRole("region", { name: "Amigos" });
      await friends.getByRole("tab", { name: "Adicionar amigo" }).click();
      expect(
        await misfits(page, {
          online: friends.getByRole("tab", { name: "Online" }),
          addTab: friends.getByRole("tab", { name: "Adicionar amigo" }),
          name: friends.getByRole("textbox", { name: "@nome de usuário" }),
          send: friends.getByRole("button", { name: "Enviar pedido" }),
        }),
      ).toEqual({});

      await page.getByRole("button", { name: "Adicionar servidor" }).click();
      const add = page.getByRole("dialog", { name: "Criar ou entrar em servidor" });
      expect(
        await misfits(page, {
          join: add.getByRole("button", { name: /Tenho um convite/ }),
          create: add.getByRole("button", { name: /Criar meu servidor/ }),
          cancel: add.getByRole("button", { name: "Cancelar" }),
        }),
      ).toEqual({});
      await page.keyboard.press("Escape");
      await add.waitFor({ state: "detached" });

      await page.keyboard.press("Control+k");
      const switcher = page.getByRole("dialog", { name: "Buscar conversas, canais e servidores" });
      expect(
        await misfits(page, {
          search: switcher.getByRole("textbox", { name: "Buscar servidores, canais ou pessoas" }),
          server: switcher.getByRole("option", { name: /Gatos/ }),
        }),
      ).toEqual({});
    },
  );

  it.each(kScales)(
    "at %d: the server's roles and the user's settings fit, with the save in sight",
    async (scale) => {
      await fresh(scale);
      await page.getByRole("button", { name: "Gatos" }).first().click({ button: "right" });
      await page.getByRole("menuitem", { name: "Configurações do servidor" }).click();
      const settings = page.getByRole("dialog");
      await settings.getByRole("button", { name: "Cargos" }).click();
      await settings.getByLabel("Nome do cargo").fill("moderação geral");
      expect(
        await misfits(page, {
          newRole: settings.getByRole("button", { name: "Novo cargo" }),
          roleName: settings.getByLabel("Nome do cargo"),
          save: settings.getByRole("button", { name: "Salvar alterações" }),
          close: settings.getByRole("button", { name: "Fechar (Esc)" }),
        }),
      ).toEqual({});
      // Room to read what is typed, and a save that reads as one button.
      const nameBox = (await settings.getByLabel("Nome do cargo").boundingBox())!;
      expect(nameBox.width / scale).toBeGreaterThanOrEqual(160);
      const saveLines = await settings
        .getByRole("button", { name: "Salvar alterações" })
        .evaluate((button) => {
          const text = document.createRange();
          text.selectNodeContents(button);
          return new Set(Array.from(text.getClientRects(), (line) => Math.round(line.top))).size;
        });
      expect(saveLines).toBe(1);
      await settings.getByRole("button", { name: "Fechar (Esc)" }).click();
      await page.getByRole("button", { name: "Descartar" }).click();
      await settings.waitFor({ state: "detached" });

      await page.getByRole("button", { name: "Configurações" }).first().click();
      const mine = page.getByRole("dialog");
      expect(
        await misfits(page, {
          search: mine.getByRole("searchbox", { name: "Buscar nas configurações" }),
          firstSection: mine.getByRole("button", { name: "Minha conta" }),
          close: mine.getByRole("button", { name: "Fechar (Esc)" }),
        }),
      ).toEqual({});
    },
  );
});
