// Two people in chromium against the local service: a new server is created and joined by its link, its channels
// are arranged by real drags that the other person sees, a person is dragged between voice rooms, and a reload
// keeps the server order and a folded category.
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import WebSocket from "ws";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { ana, bia } from "../lib/people.ts";
import { artifactsDir } from "../lib/paths.ts";
import type { StaticServer } from "../lib/static-server.ts";
import { kQuietStart, signInWithForm, startWebStack, type WebStack } from "../lib/web-stack.ts";


let stack: WebStack;
let service: LocalService;
let site: StaticServer;
const sockets: WebSocket[] = [];

beforeAll(async () => {
  stack = await startWebStack("community-page");
  ({ service, site } = stack);
}, 480_000);

afterAll(async () => {
  for (const socket of sockets) socket.close();
  await stack?.stop();
});

async function signIn(who: { email: string; password: string }): Promise<Page> {
  const context = await stack.context({
    viewport: { width: 1280, height: 800 },
    permissions: ["clipboard-read", "clipboard-write"],
    initScript: kQuietStart,
  });
  const page = await context.newPage();
  await signInWithForm(page, site.url, who);
  return page;
}

/** Another device of a person on the gateway, standing in for their voice connection. */
async function voiceDevice(who: { email: string; password: string }) {
  const reply = await service.call("POST", "/api/auth/sign-in/email", {
    email: who.email,
    password: who.password,
  });
  const socket = new WebSocket(service.gatewayUrl);
  sockets.push(socket);
  const frames: { t: string; d: Record<string, unknown> }[] = [];
  socket.on("message", (data) =>
    frames.push(JSON.parse(String(data)) as (typeof frames)[number]),
  );
  await new Promise((done) => socket.once("open", done));
  socket.send(
    JSON.stringify({ t: "hello", d: { token: reply.token, deviceId: "voz" } }),
  );
  await expect.poll(() => frames.some((f) => f.t === "ready")).toBe(true);
  return {
    frames,
    join: (roomId: string) =>
      socket.send(JSON.stringify({ t: "voice:join", d: { roomId } })),
  };
}

const sidebar = (page: Page) =>
  page.getByRole("navigation", { name: "Navegação" });
const row = (page: Page, name: string) =>
  sidebar(page).getByRole("button", { name, exact: true });
const categoryBlock = (page: Page, name: string) =>
  sidebar(page).locator("div.mt-3", {
    has: page.getByRole("button", { name, exact: true }),
  });

async function serverMenu(page: Page, entry: string) {
  await sidebar(page).getByTitle("Opções do servidor").click();
  await page.getByRole("menuitem", { name: entry }).click();
}

async function prompt(page: Page, title: string, text: string) {
  const dialog = page.getByRole("dialog", { name: title });
  await dialog.getByRole("textbox").fill(text);
  await dialog.getByRole("button", { name: "Criar" }).click();
  await dialog.waitFor({ state: "detached" });
}

async function shot(page: Page, name: string) {
  await page.screenshot({ path: join(artifactsDir, `community-${name}.png`) });
}

async function dragOnto(source: Locator, target: Locator) {
  await source.dragTo(target, { timeout: 20_000 });
}

it("a server is created, joined by its link, arranged by drag for both, and its order and folds survive a reload", async () => {
  // A second try starts from no servers again.
  expect((await service.call("POST", "/test/reset")).status).toBe(200);
  expect(
    (
      await service.call("POST", "/test/seed", {
        users: [ana, bia],
        servers: [],
      })
    ).status,
  ).toBe(200);

  // Ana has no server yet: the welcome, then her own server and its link.
  const anaPage = await signIn(ana);
  await anaPage
    .getByRole("heading", { name: "Bem-vinda(o) à Murvela, Ana 🧡" })
    .waitFor();
  await anaPage
    .getByRole("button", { name: "Criar ou entrar num servidor" })
    .click();
  await anaPage.getByRole("button", { name: /Criar meu servidor/ }).click();
  const create = anaPage.getByRole("button", { name: "Criar", exact: true });
  await anaPage.getByPlaceholder("ex. Clube do Livro").fill("   ");
  expect(await create.isDisabled()).toBe(true);
  await anaPage.getByPlaceholder("ex. Clube do Livro").fill("Clube");
  await create.click();
  await anaPage.getByRole("heading", { name: "Servidor criado" }).waitFor();
  // Opened from the navigation column, the dialog is still centred in the window rather than held inside it.
  const sheet = (await anaPage
    .getByRole("dialog", { name: "Criar ou entrar em servidor" })
    .boundingBox())!;
  expect(Math.abs(sheet.x + sheet.width / 2 - 640)).toBeLessThan(2);
  const linkButton = anaPage.getByRole("button", { name: /\/i\// });
  const link = (await linkButton.textContent())!.trim();
  expect(link).toMatch(/^https:\/\/murvela\.app\/i\/[A-Za-z0-9_-]+$/);
  await linkButton.click();
  await anaPage.getByLabel("Copiado").waitFor();
  expect(await anaPage.evaluate(() => navigator.clipboard.readText())).toBe(
    link,
  );
  await anaPage.getByRole("button", { name: "Fechar" }).click();
  await row(anaPage, "geral").waitFor();

  // Bia joins by pasting the whole link; a wrong code first says so.
  const biaPage = await signIn(bia);
  await biaPage
    .getByRole("heading", { name: "Bem-vinda(o) à Murvela, Bia 🧡" })
    .waitFor();
  await biaPage.getByRole("button", { name: "Adicionar servidor" }).click();
  await biaPage.getByRole("button", { name: /Tenho um convite/ }).click();
  const code = biaPage.getByPlaceholder("ex. x83texrpkc");
  await code.fill("nao-existe");
  await biaPage.getByRole("button", { name: "Entrar", exact: true }).click();
  await biaPage
    .getByText("Convite não encontrado. Confira o código.")
    .waitFor();
  await code.fill(link);
  await biaPage.getByRole("button", { name: "Entrar", exact: true }).click();
  await row(biaPage, "geral").waitFor();
  await anaPage
    .getByRole("complementary", { name: "Membros" })
    .getByText("Bia")
    .waitFor();
  const members = (await anaPage
    .getByRole("complementary", { name: "Membros" })
    .boundingBox())!;
  expect(members.width).toBe(200);

  // Ana makes a category and a second room; Bia sees both.
  await serverMenu(anaPage, "Criar categoria");
  await prompt(anaPage, "Criar categoria", "Jogos");
  await serverMenu(anaPage, "Criar sala de voz");
  await prompt(anaPage, "Criar sala de voz", "Sala 2");
  await categoryBlock(biaPage, "Jogos").waitFor();
  await row(biaPage, "Sala 2").waitFor();

  // A real drag of "geral" onto the category header moves it there, for Bia too.
  await dragOnto(
    row(anaPage, "geral"),
    sidebar(anaPage).getByRole("button", { name: "Jogos", exact: true }),
  );
  await categoryBlock(anaPage, "Jogos")
    .getByRole("button", { name: "geral", exact: true })
    .waitFor();
  await categoryBlock(biaPage, "Jogos")
    .getByRole("button", { name: "geral", exact: true })
    .waitFor();

  // Bia sits in "Sala" on another device; Ana drags her to "Sala 2", and Bia's device is told to move there.
  const biaVoice = await voiceDevice(bia);
  const rooms = (await anaPage.evaluate(async (base) => {
    const token = localStorage.getItem("dravo.token");
    const reply = await fetch(`${base}/bootstrap`, {
      headers: { authorization: `Bearer ${token}` },
    });
    return (
      (await reply.json()) as {
        servers: { voiceRooms: { id: string; name: string }[] }[];
      }
    ).servers[0]!.voiceRooms;
  }, service.base)) as { id: string; name: string }[];
  const sala = rooms.find((r) => r.name === "Sala")!;
  const sala2 = rooms.find((r) => r.name === "Sala 2")!;
  biaVoice.join(sala.id);
  const inSala = anaPage
    .getByRole("list", { name: "Na sala Sala", exact: true })
    .getByText("Bia");
  await inSala.waitFor();
  await shot(anaPage, "sidebar");
  await dragOnto(inSala, row(anaPage, "Sala 2"));
  await expect
    .poll(
      () =>
        biaVoice.frames.find(
          (f) => f.t === "moderation" && f.d.action === "move",
        )?.d.roomId,
    )
    .toBe(sala2.id);
  biaVoice.join(sala2.id);
  await anaPage
    .getByRole("list", { name: "Na sala Sala 2", exact: true })
    .getByText("Bia")
    .waitFor();

  // A second server dragged above the first, a folded category: both still so after a reload.
  await anaPage.getByRole("button", { name: "Adicionar servidor" }).click();
  await anaPage.getByRole("button", { name: /Criar meu servidor/ }).click();
  await anaPage.getByPlaceholder("ex. Clube do Livro").fill("Outro");
  await anaPage.getByRole("button", { name: "Criar", exact: true }).click();
  await anaPage.getByRole("button", { name: "Fechar" }).click();
  const railOrder = () =>
    anaPage
      .locator(".m2-rail .is-server")
      .evaluateAll((els) => els.map((el) => el.getAttribute("aria-label")));
  await expect.poll(railOrder).toEqual(["Clube", "Outro"]);
  await dragOnto(
    anaPage.locator(".m2-rail").getByRole("button", { name: "Outro" }),
    anaPage.locator(".m2-rail").getByRole("button", { name: "Clube" }),
  );
  await expect.poll(railOrder).toEqual(["Outro", "Clube"]);
  // Clube's category "Jogos" is there once the server is open.
  const openClube = async () => {
    await anaPage
      .locator(".m2-rail")
      .getByRole("button", { name: "Clube" })
      .click();
    const jogos = sidebar(anaPage).getByRole("button", {
      name: "Jogos",
      exact: true,
    });
    await jogos.waitFor();
    return jogos;
  };
  await (await openClube()).click();
  await expect.poll(() => row(anaPage, "geral").count()).toBe(0);
  await shot(anaPage, "rail");
  await anaPage.reload();
  await expect.poll(railOrder).toEqual(["Outro", "Clube"]);
  await openClube();
  expect(
    await sidebar(anaPage)
      .getByRole("button", { name: "Jogos", exact: true })
      .getAttribute("aria-expanded"),
  ).toBe("false");
  expect(stack.outside).toEqual([]);
}, 360_000);
