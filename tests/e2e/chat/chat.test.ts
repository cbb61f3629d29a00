// Two people chat in chromium against the local service: mentions, links behind the confirmation, images in the
// viewer, replies, edits, pins and paging back; then the hostile-content corpus renders inert.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { nextFrames, tokenColour } from "../lib/look-probes.ts";
import { artifactsDir, repoRoot } from "../lib/paths.ts";
import { kWaitMs, waitFor } from "../lib/ports.ts";
import { ana, bia } from "../lib/people.ts";
import type { StaticServer } from "../lib/static-server.ts";
import {
  kQuietStart,
  signInWithForm,
  startWebStack,
  type WebStack,
} from "../lib/web-stack.ts";

interface Corpus {
  messages: { name: string; content: string }[];
  linkCards: { name: string; card: unknown }[];
  backgrounds: string[];
}
const corpus = JSON.parse(
  readFileSync(
    join(repoRoot, "web/chat/fixtures/hostile-content.json"),
    "utf8",
  ),
) as Corpus;

// A one-pixel PNG, uploaded as a chat image.
const pixel = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

let stack: WebStack;
let service: LocalService;
let site: StaticServer;

// Every page starts without the season decor and the style chooser, with window.open and dialogs recorded.
const PAGE_SETUP = `${kQuietStart}
  window.__opened = [];
  window.open = (url) => { window.__opened.push(String(url)); return null; };
`;

beforeAll(async () => {
  stack = await startWebStack("chat-page");
  ({ service, site } = stack);
  const seeded = await service.call("POST", "/test/seed", {
    users: [ana, bia],
    servers: [
      {
        name: "Gatos",
        owner: "bia",
        members: ["ana"],
        textChannels: ["geral"],
      },
    ],
  });
  expect(seeded.status).toBe(200);
}, 480_000);

afterAll(() => stack?.stop());

const personContext = () => stack.context({ initScript: PAGE_SETUP });

async function signIn(
  context: BrowserContext,
  who: { email: string; password: string },
): Promise<Page> {
  const page = await context.newPage();
  await signInWithForm(page, site.url, who);
  await page.getByRole("textbox", { name: "Mensagem para #geral" }).waitFor();
  return page;
}

const composer = (page: Page) =>
  page.getByRole("textbox", { name: "Mensagem para #geral" });
const messageWith = (page: Page, text: string) =>
  page.locator("[id^=msg-]", { hasText: text }).last();

/**
 * Presses a button of a message's hover bar. The bar shows only while the pointer is over the message, and the
 * message can move from under it (an image loads, a message arrives): the pointer enters the message again until
 * the button shows and takes the click. A loaded machine can report a click as timed out after it landed, so the
 * press counts as done by its effect (`pressed`), never by the click's own answer.
 */
async function pressHoverButton(
  message: Locator,
  name: string,
  pressed: Locator,
) {
  const button = message.getByRole("button", { name });
  const isPressed = () => pressed.isVisible().catch(() => false);
  await waitFor(
    `the "${name}" button of the hover bar`,
    async () => {
      if (await isPressed()) return true;
      await message.page().mouse.move(0, 0);
      await message.hover({ timeout: 5_000 }).catch(() => undefined);
      const shown = await button
        .waitFor({ state: "visible", timeout: 2_000 })
        .then(
          () => true,
          () => false,
        );
      if (shown) await button.click({ timeout: 2_000 }).catch(() => undefined);
      return (await pressed.waitFor({ state: "visible", timeout: 2_000 }).then(
        () => true,
        () => false,
      ))
        ? true
        : undefined;
    },
    2 * kWaitMs,
  ).catch(async (error: unknown) => {
    await message
      .page()
      .screenshot({ path: join(artifactsDir, `chat-hover-bar-${name}.png`) });
    throw error;
  });
}

async function send(page: Page, text: string) {
  await composer(page).fill(text);
  await composer(page).press("Enter");
}

let anaPage: Page;
let biaPage: Page;

// Close to eight minutes on a loaded two-core machine, most of it the history sent one message at a time.
it("a mention, a link and an image arrive live; reply, edit, pin and paging back all work", async () => {
  anaPage = await signIn(await personContext(), ana);
  for (let i = 1; i <= 56; i++) await send(anaPage, `mensagem antiga ${i}`);
  await messageWith(anaPage, "mensagem antiga 56").waitFor();
  await expect
    .poll(() => anaPage.locator("[data-pending]").count(), { timeout: 20_000 })
    .toBe(0);
  biaPage = await signIn(await personContext(), bia);
  await messageWith(biaPage, "mensagem antiga 56").waitFor();

  // Ana mentions Bia through the autocomplete, adds a link, and attaches an image.
  await composer(anaPage).pressSequentially("oi @bi");
  await anaPage.getByText("Marcar alguém").waitFor();
  await composer(anaPage).press("Tab");
  await composer(anaPage).pressSequentially(
    "olha https://exemplo.com.br/gatos.",
  );
  await anaPage.locator('input[type="file"][multiple]').setInputFiles({
    name: "gato.png",
    mimeType: "image/png",
    buffer: pixel,
  });
  await anaPage.getByText("gato.png").waitFor();
  await composer(anaPage).press("Enter");

  // Bia sees it live: her own mention chip in the accent colour.
  const chip = biaPage.locator(".mv-mention[data-own]");
  await chip.waitFor();
  expect(await chip.textContent()).toBe("@Bia");
  const colours = {
    chip: await chip.evaluate((el) => getComputedStyle(el).backgroundColor),
    accent: await biaPage.evaluate(tokenColour("--color-accent")),
  };
  expect(colours.chip).toBe(colours.accent);

  // The link opens only after the confirmation; the full stop stays outside it.
  const link = biaPage.getByRole("link", {
    name: "https://exemplo.com.br/gatos",
  });
  await link.click();
  await biaPage.getByText("Abrir link externo?").waitFor();
  expect(
    await biaPage.evaluate(
      () => (window as unknown as { __opened: string[] }).__opened,
    ),
  ).toEqual([]);
  await biaPage.getByRole("button", { name: "Abrir", exact: true }).click();
  await expect
    .poll(() =>
      biaPage.evaluate(
        () => (window as unknown as { __opened: string[] }).__opened,
      ),
    )
    .toEqual(["https://exemplo.com.br/gatos"]);

  // The image opens in the viewer and closes on Escape.
  await biaPage.getByTitle("Abrir imagem").last().click();
  const viewer = biaPage.getByRole("dialog", { name: "Imagem" });
  await viewer.waitFor();
  expect(await viewer.locator("img").getAttribute("src")).toMatch(
    /\/attachments\/.+\/gato\.png$/,
  );
  await biaPage.keyboard.press("Escape");
  await viewer.waitFor({ state: "detached" });

  // Bia replies; Ana sees the reply's preview.
  const mention = messageWith(biaPage, "olha");
  await pressHoverButton(
    mention,
    "Responder",
    biaPage.getByText("Respondendo a"),
  );
  await send(biaPage, "que gato lindo");
  const reply = messageWith(anaPage, "que gato lindo");
  await reply.getByTitle("Ir para a mensagem").waitFor();
  expect(await reply.getByTitle("Ir para a mensagem").textContent()).toContain(
    "Ana",
  );

  // Ana edits her message; Bia sees the new text and "(editado)".
  const own = anaPage.locator("[id^=msg-]", { hasText: "olha" }).first();
  const editor = anaPage.getByRole("textbox", { name: "Editar mensagem" });
  await pressHoverButton(own, "Editar", editor);
  await editor.fill("mensagem editada pela Ana");
  await editor.press("Enter");
  await messageWith(biaPage, "mensagem editada pela Ana")
    .getByText("(editado)")
    .waitFor();

  // Bia, the server's owner, pins it; the pins button counts it.
  await messageWith(biaPage, "mensagem editada pela Ana").click({
    button: "right",
  });
  await biaPage.getByRole("menuitem", { name: "Fixar mensagem" }).click();
  await expect
    .poll(() =>
      biaPage.getByRole("button", { name: "Mensagens fixadas" }).textContent(),
    )
    .toBe("1");

  // Paging back: the text at the top stays where it was while older ones load above it (its author line may go,
  // once it joins the group of the message loaded before it).
  // A starved machine can drop the page's connection meanwhile, and a reconnect's first page replaces the older
  // ones: then the person scrolls to the top again, as anyone would.
  const scroller = biaPage.getByTestId("message-scroller");
  const oldest = biaPage.getByText("mensagem antiga 1", { exact: true });
  const anchorShifts: number[] = [];
  await waitFor(
    "paging back to the oldest message",
    async () => {
      const firstId = await biaPage
        .locator("[id^=msg-]")
        .first()
        .getAttribute("id");
      const topOf = () =>
        biaPage.evaluate(
          (id) =>
            document
              .getElementById(id!)!
              .querySelector(".mv-message-text")!
              .getBoundingClientRect().top,
          firstId,
        );
      await scroller.evaluate((el) => (el.scrollTop = 0));
      const before = await topOf();
      const reached = await oldest
        .waitFor({ state: "attached", timeout: 15_000 })
        .then(
          () => true,
          () => false,
        );
      if (!reached) return undefined;
      anchorShifts.push(Math.abs((await topOf()) - before));
      return true;
    },
    4 * kWaitMs,
  );
  expect(await oldest.count()).toBe(1);
  // each paging back keeps the watched message within 2 px; the largest shift says by how much it missed
  expect(Math.max(...anchorShifts)).toBeLessThanOrEqual(2);
  // The list draws only what is near the view: the beginning shows once the view is back at the top.
  await scroller.evaluate((el) => (el.scrollTop = 0));
  await biaPage.getByText("Este é o começo de #geral.").waitFor();
  expect(
    stack.outside.filter((u) => !u.startsWith("https://exemplo.com.br/")),
  ).toEqual([]);
}, 900_000);

it("renders the hostile-content corpus inert: no dialog, navigation, window or script", async () => {
  // Bia's window of the first test has done its part: only the pages in use render the corpus.
  await biaPage?.context().close();
  const context = await personContext();
  await context.route("**/unfurl?*", (route) => {
    const url = new URL(route.request().url()).searchParams.get("url") ?? "";
    const index = Number(/cartao(\d+)\./.exec(url)?.[1] ?? -1);
    return route.fulfill({
      json: { data: corpus.linkCards[index]?.card ?? null },
    });
  });
  await context.addInitScript({
    content: `localStorage.setItem("dravo.chatBg", ${JSON.stringify(corpus.backgrounds[0])});`,
  });
  const page = await signIn(context, bia);
  const events: string[] = [];
  page.on(
    "dialog",
    (d) => (events.push(`dialog ${d.message()}`), void d.dismiss()),
  );
  page.on(
    "framenavigated",
    (f) => f === page.mainFrame() && events.push(`navigated ${f.url()}`),
  );
  page.on("popup", () => events.push("popup"));

  for (const m of corpus.messages) await send(anaPage, m.content);
  for (let i = 0; i < corpus.linkCards.length; i++)
    await send(anaPage, `cartão https://cartao${i}.exemplo.com/`);
  await messageWith(page, `cartao${corpus.linkCards.length - 1}`).waitFor();
  // The previews come after their messages: every card with a title shows it once loaded.
  for (const { card } of corpus.linkCards) {
    const title = (card as { title?: unknown } | null)?.title;
    if (typeof title === "string")
      await page
        .getByText(title, { exact: true })
        .first()
        .waitFor({ timeout: kWaitMs });
  }

  // The list draws only the rows near the view, so the whole history is read on the way from the bottom to its
  // beginning.
  const report = await page.evaluate(async () => {
    const view = document.querySelector<HTMLElement>(
      "[data-testid=message-scroller]",
    )!;
    const addresses: string[] = [];
    const handlers: string[] = [];
    const frames: (string | null)[][] = [];
    let scripts = 0;
    const read = () => {
      for (const el of Array.from(
        view.querySelectorAll("[href], [src], [srcdoc], [action]"),
      ))
        for (const a of ["href", "src", "srcdoc", "action"])
          if (el.hasAttribute(a)) addresses.push(el.getAttribute(a)!);
      for (const el of Array.from(view.querySelectorAll("*")))
        handlers.push(
          ...el.getAttributeNames().filter((n: string) => n.startsWith("on")),
        );
      scripts += view.querySelectorAll("script, style, object, embed").length;
      for (const f of Array.from(view.querySelectorAll("iframe")))
        frames.push([f.src, f.getAttribute("sandbox")]);
    };
    const frame = () =>
      new Promise((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(resolve)),
      );
    read();
    const start = Date.now();
    while (
      !document.body.textContent!.includes("Este é o começo de #geral.") &&
      Date.now() - start < 120_000
    ) {
      view.scrollTop = Math.max(0, view.scrollTop - view.clientHeight / 2);
      await frame();
      read();
    }
    read();
    const painted = view.firstElementChild as HTMLElement;
    return {
      pwned: (window as unknown as { __pwned?: unknown }).__pwned ?? null,
      opened: (window as unknown as { __opened: string[] }).__opened,
      reachedBeginning: document.body.textContent!.includes(
        "Este é o começo de #geral.",
      ),
      scripts,
      frames,
      badAddresses: addresses.filter((a) => !/^(https?:\/\/|\/(?!\/))/.test(a)),
      handlers,
      bodyDisplay: getComputedStyle(document.body).display,
      backgroundSize: getComputedStyle(painted).backgroundSize,
      backgroundLayers:
        getComputedStyle(painted).backgroundImage.match(/url\(/g)?.length ?? 0,
      overflowing: document.documentElement.scrollWidth > window.innerWidth,
    };
  });
  expect(report).toMatchObject({
    pwned: null,
    opened: [],
    reachedBeginning: true,
    scripts: 0,
    badAddresses: [],
    handlers: [],
  });
  expect(report.bodyDisplay).not.toBe("none");
  expect(report.backgroundSize).toBe("cover");
  expect(report.overflowing).toBe(false);
  for (const [src, sandbox] of report.frames) {
    expect(src).toMatch(/^https:\/\//);
    expect(sandbox).not.toMatch(/top-navigation/);
  }
  // A card whose address was not a web address does nothing when pressed.
  await page
    .getByTestId("message-scroller")
    .evaluate((el) => (el.scrollTop = el.scrollHeight));
  await page.getByRole("button", { name: /Clique aqui/ }).click();
  await page.evaluate(nextFrames);
  expect(await page.getByText("Abrir link externo?").count()).toBe(0);
  expect(events).toEqual([]);
  expect(stack.outside.map((u) => new URL(u).hostname)).not.toContain(
    "evil.example",
  );
}, 480_000);
