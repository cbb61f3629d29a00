// Two people in chromium against the local service who share no server: a friend request by "@" name, accepted
// from the popout on the sender's name; a conversation that is closed and comes back with the next message; a photo
// framed in the cropper, read back as a 256 px WebP, that the other person sees inside the sender's frame.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { artifactsDir } from "../lib/paths.ts";
import { ana, bia } from "../lib/people.ts";
import {
  kQuietStart,
  signInWithForm,
  startWebStack,
  type WebStack,
} from "../lib/web-stack.ts";

let stack: WebStack;

beforeAll(async () => {
  stack = await startWebStack("people-page");
}, 480_000);

afterAll(async () => {
  await stack?.stop();
});

async function signIn(
  who: { email: string; password: string },
  style = "aurora",
): Promise<Page> {
  const context = await stack.context({
    viewport: { width: 1280, height: 800 },
    permissions: ["clipboard-read", "clipboard-write"],
    initScript: `${kQuietStart}\nlocalStorage.setItem("dravo.uiVersion", ${JSON.stringify(style)});`,
  });
  const page = await context.newPage();
  await signInWithForm(page, stack.site.url, who);
  await page.getByRole("navigation", { name: "Navegação" }).waitFor();
  return page;
}

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `people-${name}.png`) });
const dmList = (page: Page) => page.locator("[data-dm]");

async function openHome(page: Page) {
  await page.getByRole("button", { name: "Início" }).first().click();
  await page.getByRole("button", { name: /^Amigos/ }).waitFor();
}

/** A 1000 × 500 PNG drawn by the page itself, written where the file chooser can take it. */
async function widePicture(page: Page, path: string) {
  const data = await page.evaluate(() => {
    const canvas = document.createElement("canvas");
    canvas.width = 1000;
    canvas.height = 500;
    const ctx = canvas.getContext("2d")!;
    ctx.fillStyle = "#e07a2f";
    ctx.fillRect(0, 0, 500, 500);
    ctx.fillStyle = "#2f7ae0";
    ctx.fillRect(500, 0, 500, 500);
    return canvas.toDataURL("image/png").split(",")[1]!;
  });
  writeFileSync(path, Buffer.from(data, "base64"));
}

it("a stranger's request is accepted from the popout, a closed conversation comes back, a cropped photo is seen in its frame", async () => {
  expect((await stack.service.call("POST", "/test/reset")).status).toBe(200);
  expect(
    (
      await stack.service.call("POST", "/test/seed", {
        users: [ana, bia],
        servers: [],
      })
    ).status,
  ).toBe(200);

  const anaPage = await signIn(ana);
  const biaPage = await signIn(bia, "nevoa");

  // Ana asks for "@bia" by user name.
  await openHome(anaPage);
  await anaPage.getByRole("button", { name: /^Amigos/ }).click();
  await anaPage.getByRole("tab", { name: "Adicionar amigo" }).click();
  await anaPage.getByPlaceholder("@nome de usuário").fill("@bia");
  await anaPage.getByRole("button", { name: "Enviar pedido" }).click();
  await anaPage.getByText("Pedido enviado para @bia.").waitFor();

  // Bia shares no server with Ana, yet the popout on Ana's request answers it.
  await openHome(biaPage);
  await biaPage
    .getByRole("button", { name: /^Amigos/ })
    .getByText("1")
    .waitFor();
  await biaPage.getByRole("button", { name: /^Amigos/ }).click();
  await biaPage.getByRole("tab", { name: /Pendentes/ }).click();
  await biaPage
    .getByRole("region", { name: "Recebidos" })
    .getByText("Ana", { exact: true })
    .click();
  const anaCard = biaPage.getByRole("dialog", { name: "Perfil de Ana" });
  await anaCard.getByRole("button", { name: "Aceitar amizade" }).click();
  await anaCard.getByRole("button", { name: "Vocês são amigos" }).waitFor();
  await biaPage.keyboard.press("Escape");
  await anaCard.waitFor({ state: "detached" });

  // Ana sees the friendship and opens the conversation from the friends page.
  await anaPage.getByRole("tab", { name: "Todos" }).click();
  const biaRow = anaPage.locator("[data-friend]").filter({ hasText: "Bia" });
  await biaRow.waitFor();
  await shot(anaPage, "friends-aurora");
  await biaRow.getByRole("button", { name: "Mensagem" }).click();
  const composer = anaPage.getByRole("textbox", { name: /Mensagem para/ });
  await composer.fill("oi Bia, tudo bem?");
  await composer.press("Enter");
  await dmList(biaPage).filter({ hasText: "oi Bia, tudo bem?" }).waitFor();
  await dmList(biaPage).filter({ hasText: "Ana" }).click();
  const biaComposer = biaPage.getByRole("textbox", { name: /Mensagem para/ });
  await biaComposer.fill("tudo ótimo!");
  await biaComposer.press("Enter");
  await dmList(anaPage).filter({ hasText: "tudo ótimo!" }).waitFor();
  await shot(anaPage, "home-aurora");
  await shot(biaPage, "home-nevoa");

  // Ana closes the conversation; Bia's next message brings it back.
  await anaPage
    .getByRole("button", { name: "Fechar conversa com Bia" })
    .click({ force: true });
  await anaPage
    .getByText(
      "Nenhuma conversa aberta. Abra pelo perfil de alguém ou pela lista de amigos.",
    )
    .waitFor();
  await biaComposer.fill("voltei");
  await biaComposer.press("Enter");
  await dmList(anaPage).filter({ hasText: "voltei" }).waitFor();

  // Ana frames a wide picture as her photo from her own popout; the upload is a 256 × 256 WebP.
  await dmList(anaPage).filter({ hasText: "Bia" }).click();
  await anaPage
    .locator("main")
    .getByText("Ana", { exact: true })
    .first()
    .click();
  const own = anaPage.getByRole("dialog", { name: "Perfil de Ana" });
  await own.waitFor();
  const picture = join(artifactsDir, "people-wide.png");
  await widePicture(anaPage, picture);
  const upload = anaPage.waitForResponse(
    (r) => r.url().endsWith("/me/avatar") && r.request().method() === "POST",
  );
  await own.locator('input[type="file"]').first().setInputFiles(picture);
  const cropper = anaPage.getByRole("dialog", { name: "Ajustar foto" });
  await cropper.getByRole("button", { name: "Usar" }).click();
  const answer = (await (await upload).json()) as { image: string };
  const readBack = await anaPage.evaluate(async (url) => {
    const blob = await (await fetch(url)).blob();
    const bitmap = await createImageBitmap(blob);
    return { type: blob.type, width: bitmap.width, height: bitmap.height };
  }, answer.image);
  expect(readBack).toEqual({ type: "image/webp", width: 256, height: 256 });
  await cropper.waitFor({ state: "detached" });
  await anaPage.keyboard.press("Escape");

  // Ana writes her bio in her popout, then picks a frame in the settings.
  await anaPage
    .locator("main")
    .getByText("Ana", { exact: true })
    .first()
    .click();
  await own.getByRole("button", { name: "Adicionar descrição" }).click();
  await own
    .getByRole("textbox", { name: "Sobre mim" })
    .fill("gosto de gatos\ne de café");
  await own.getByRole("textbox", { name: "Sobre mim" }).press("Control+Enter");
  await own.locator("[data-bio]").waitFor();
  await anaPage.keyboard.press("Escape");
  await own.waitFor({ state: "detached" });
  await anaPage.getByRole("button", { name: "Configurações" }).click();
  await anaPage
    .getByRole("navigation", { name: "Configurações" })
    .getByRole("button", { name: "Perfil", exact: true })
    .click();
  await anaPage.getByRole("button", { name: /Estrelinhas/ }).click();
  await anaPage
    .getByRole("button", { name: /Estrelinhas/, pressed: true })
    .waitFor();
  await shot(anaPage, "profile-settings-aurora");
  await anaPage.keyboard.press("Escape");

  // Bia opens Ana's popout from the conversation and sees her photo inside her frame.
  await biaPage
    .locator("main")
    .getByText("Ana", { exact: true })
    .first()
    .click();
  const seen = biaPage.getByRole("dialog", { name: "Perfil de Ana" });
  await seen.locator('[data-avatar-frame="stars"]').waitFor();
  await expect
    .poll(() => seen.locator(`img[src="${answer.image}"]`).count())
    .toBeGreaterThan(0);
  expect(await seen.locator("[data-bio]").innerText()).toContain(
    "gosto de gatos\ne de café",
  );
  await seen.getByRole("button", { name: "Copiar ID" }).click();
  await seen.getByRole("button", { name: "ID copiado" }).waitFor();
  await shot(biaPage, "popout-nevoa");
  await seen.getByRole("button", { name: "Ver perfil completo" }).click();
  const full = biaPage.getByRole("dialog", { name: "Perfil completo" });
  await full.getByText("Sobre mim").waitFor();
  await shot(biaPage, "full-profile-nevoa");
  await full.click({ position: { x: 20, y: 300 } });
  expect(await full.count()).toBe(1);
  await biaPage.mouse.click(5, 400);
  await full.waitFor({ state: "detached" });

  expect(stack.outside).toEqual([]);
}, 360_000);
