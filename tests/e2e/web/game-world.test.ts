// The game played by new users in chromium against the local service: two people in the plaza see each other walk,
// sit, light lamps and talk; a new player is asked for a cat; a friend's cabin, a touch tap, decorating the own cabin
// and a staff member building the plaza.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import {
  curtainDown,
  gamePlayer,
  moves,
  roomPoint,
  tilePoint,
  type Player,
} from "../lib/game-players.ts";
import { ana, bia, cid } from "../lib/people.ts";
import { startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let service: LocalService;

beforeAll(async () => {
  stack = await startWebStack("game-world");
  service = stack.service;
});

afterAll(async () => {
  await stack?.stop();
});

const player = (
  who: { email: string; password: string },
  options?: Parameters<typeof gamePlayer>[2],
) => gamePlayer(stack, who, options);

/** Holds a key until the condition holds, then lets it go. */
async function holdUntil(
  page: Page,
  key: string,
  condition: () => Promise<boolean> | boolean,
): Promise<void> {
  await page.keyboard.down(key);
  try {
    await expect.poll(condition, { timeout: 60_000, interval: 100 }).toBe(true);
  } finally {
    await page.keyboard.up(key);
  }
}

it("two people in the plaza see each other walk, sit, switch a lamp and talk", async () => {
  await service.call("POST", "/test/reset");
  await service.call("POST", "/test/seed", {
    users: [ana, bia, cid],
    servers: [],
  });
  await service.call("POST", "/test/game/home", {
    username: "ana",
    settled: true,
    kitTaken: true,
  });

  const a = await player(ana);
  // the curtain stays up at least 400 ms, with the own cat walking on it
  await curtainDown(a.page);
  const marks = await a.page.evaluate(
    () =>
      (window as unknown as { curtainMarks: { on: boolean; at: number }[] })
        .curtainMarks,
  );
  const up = marks.findIndex((m) => m.on);
  const down = marks.findIndex((m, i) => i > up && !m.on);
  expect(marks[down].at - marks[up].at).toBeGreaterThanOrEqual(400);
  await a.page.getByText("Praça do Miado").first().waitFor();

  // a user who never settled is asked for a cat first
  const b = await player(bia);
  const create = b.page.getByRole("dialog", { name: "Crie o seu gato" });
  await create.waitFor({ timeout: 90_000 });
  await create
    .getByText("Você entra na praça como Bia", { exact: false })
    .waitFor();
  await create
    .getByRole("button", { name: "Pronto, esse é o meu gato" })
    .click();
  await expect
    .poll(() => b.page.getByTestId("game-keeper").textContent())
    .toBe("npc-guide");

  // each sees the other's cat and its tag
  await a.page.locator(".mv-dravon-tag", { hasText: "Bia" }).waitFor();
  await b.page.locator(".mv-dravon-tag", { hasText: "Ana" }).waitFor();

  // W walks up the screen until the plant at (0, 5) stops the cat's body at y 5.8, x -0.2 by the room's edge
  await a.page.getByTestId("game-stage").click({ position: { x: 5, y: 5 } });
  const blocked = () => {
    const m = moves(a).at(-1);
    return !!m && m.x <= -0.15 && m.y <= 5.85;
  };
  await a.page.keyboard.down("w");
  await expect.poll(blocked, { timeout: 60_000 }).toBe(true);
  // still held while Bia's page learns where Ana stands: the cat goes no further
  await expect
    .poll(() =>
      b.received.some(
        (f) => f.t === "dravon:moved" && (f.d as { y: number }).y <= 5.85,
      ),
    )
    .toBe(true);
  await a.page.keyboard.up("w");
  await expect.poll(() => moves(a).length).toBeGreaterThan(0);
  for (const m of moves(a)) {
    expect(m.x).toBeGreaterThanOrEqual(-0.21);
    expect(m.y).toBeGreaterThanOrEqual(5.79);
    expect(Math.round(m.x * 100) / 100).toBe(m.x);
  }

  // D walks along the plants to the lamp at (3, 3): its hint offers to switch it off
  const hint = a.page.getByTestId("piece-hint");
  await holdUntil(
    a.page,
    "d",
    async () =>
      (await hint.count()) > 0 &&
      (await hint.textContent())!.includes("Apagar"),
  );
  await a.page.keyboard.press("e");
  await expect
    .poll(async () => (await hint.textContent()) ?? "")
    .toContain("Acender");
  for (const p of [a, b])
    await expect
      .poll(() =>
        p.received.some((f) => f.t === "dravon:lit" && f.d.on === false),
      )
      .toBe(true);

  // a mouse click on a bench walks there to sit
  const bench = await tilePoint(a.page, 5, 3, 6);
  await a.page.mouse.click(bench.x, bench.y);
  await expect
    .poll(() => moves(a).some((m) => m.x === 5 && m.y === 3))
    .toBe(true);

  // speech: a bubble in the other context, and the Z history
  const box = a.page.getByLabel("Falar na cabana");
  await box.fill("<img src=x onerror=alert(1)> oi Bia");
  await a.page.getByRole("button", { name: "Falar", exact: true }).click();
  const bubble = b.page.locator(".mv-dravon-bubble", { hasText: "oi Bia" });
  await bubble.waitFor();
  expect(await bubble.textContent()).toBe(
    "Ana: <img src=x onerror=alert(1)> oi Bia",
  );
  expect(await b.page.locator(".mv-dravon-world img").count()).toBe(0);
  expect(await box.inputValue()).toBe("");
  await a.page.locator(".mv-dravon-bubble", { hasText: "oi Bia" }).waitFor();
  await a.page.getByTestId("game-stage").click({ position: { x: 5, y: 5 } });
  await a.page.keyboard.down("z");
  await a.page
    .getByLabel("Histórico do chat")
    .getByText("oi Bia", { exact: false })
    .waitFor();
  await a.page.keyboard.up("z");
  expect(await a.page.getByLabel("Histórico do chat").count()).toBe(0);

  // going home behind the curtain, which shows the own cat walking; it may be up for less than a second, so the
  // page itself records that it rose with the cat on it
  await a.page.evaluate(() => {
    (window as unknown as { curtainCat: boolean }).curtainCat = false;
  });
  const marksBefore = await a.page.evaluate(
    () => (window as unknown as { curtainMarks: unknown[] }).curtainMarks.length,
  );
  await a.page.getByRole("button", { name: "Minha cabana" }).click();
  await expect
    .poll(() =>
      a.page.evaluate(
        (before) => {
          const w = window as unknown as { curtainMarks: unknown[]; curtainCat: boolean };
          return w.curtainMarks.length > before && w.curtainCat;
        },
        marksBefore,
      ),
    )
    .toBe(true);
  await curtainDown(a.page);
  await a.page.getByRole("button", { name: "Decorar" }).waitFor();
  expect(a.sent.filter((f) => f.t === "dravon:leave").length).toBeGreaterThan(
    0,
  );

  await a.context.close();
  await b.context.close();
}, 300_000);

it("a friend's open cabin shows after the curtain, and a touch tap walks", async () => {
  await service.call("POST", "/test/reset");
  await service.call("POST", "/test/seed", {
    users: [ana, cid],
    servers: [{ name: "Turma", owner: "cid", members: ["ana"] }],
  });
  await service.call("POST", "/test/game/home", {
    username: "ana",
    settled: true,
    kitTaken: true,
  });
  await service.call("POST", "/test/game/home", {
    username: "cid",
    settled: true,
    kitTaken: true,
    visitsOpen: true,
  });
  const signIn = await service.call("POST", "/api/auth/sign-in/email", {
    email: cid.email,
    password: cid.password,
  });
  const cidId = (signIn.json as { user: { id: string } }).user.id;

  const a = await player(ana, { hasTouch: true, search: `=${cidId}` });
  await curtainDown(a.page);
  await a.page.getByText("Cabana de Cid").first().waitFor();
  expect(
    a.sent.some((f) => f.t === "dravon:enter" && f.d.ownerId === cidId),
  ).toBe(true);
  // a cozy cabin: 10 × 10 tiles, its origin at (10 × 16 + 8, 68); tap a free floor tile
  const box = (await a.page.locator(".mv-dravon-canvas").boundingBox())!;
  const scale = Number(
    (await a.page.getByTestId("zoom").textContent())!.replace("×", ""),
  );
  const transform = await a.page
    .locator(".mv-dravon-world")
    .evaluate((el) => (el as HTMLElement).style.transform);
  const [ox, oy] = [...transform.matchAll(/(-?[\d.]+)px/g)].map((m) =>
    Number(m[1]),
  );
  const at = {
    x: box.x + ox + (168 + (4 - 4) * 16) * scale,
    y: box.y + oy + (68 + 9 * 8) * scale,
  };
  await a.page.touchscreen.tap(at.x, at.y);
  await expect
    .poll(() => moves(a).some((m) => m.x === 4 && m.y === 4))
    .toBe(true);
  await a.context.close();
}, 300_000);

it("decorating the own cabin places, turns and stores a piece, and the door row refuses it", async () => {
  await service.call("POST", "/test/reset");
  await service.call("POST", "/test/seed", { users: [ana], servers: [] });
  await service.call("POST", "/test/game/home", { username: "ana", settled: true, kitTaken: true, inventory: { sofa: 1 } });
  const signIn = await service.call("POST", "/api/auth/sign-in/email", { email: ana.email, password: ana.password });
  const anaId = (signIn.json as { user: { id: string } }).user.id;
  const a = await player(ana, { search: `=${anaId}` });
  await curtainDown(a.page);
  const saves: { items: { kind: string; x: number; y: number; rot: number }[] }[] = [];
  a.page.on("request", (request) => {
    if (request.method() === "PUT" && new URL(request.url()).pathname === "/game/room")
      saves.push(JSON.parse(request.postData() ?? "{}"));
  });
  await a.page.getByRole("button", { name: "Decorar" }).click();
  const tray = a.page.getByTestId("decorate-tray");
  await tray.getByRole("button", { name: /Sofá/ }).click();
  const tile = await roomPoint(a.page, 10, 4, 3);
  await a.page.mouse.click(tile.x, tile.y);
  await expect.poll(() => saves.at(-1)?.items).toEqual([expect.objectContaining({ kind: "sofa", x: 4, y: 3, rot: 0 })]);
  // the last copy placed: the tray's button is done, and a click on the sofa selects it
  await expect.poll(() => tray.getByRole("button", { name: /Sofá/ }).isDisabled()).toBe(true);
  const sofa = await roomPoint(a.page, 10, 4, 3, 6);
  await a.page.mouse.click(sofa.x, sofa.y);
  await a.page.getByRole("button", { name: "Girar pra esquerda" }).click();
  await expect.poll(() => saves.at(-1)?.items[0]?.rot).toBe(1);
  await a.page.getByRole("button", { name: "Guardar no depósito" }).click();
  await expect.poll(() => saves.at(-1)?.items).toEqual([]);
  await expect.poll(() => tray.getByRole("button", { name: /Sofá/ }).isDisabled()).toBe(false);
  // the door row takes no furniture
  await tray.getByRole("button", { name: /Sofá/ }).click();
  const door = await roomPoint(a.page, 10, 1, 6);
  await a.page.mouse.click(door.x, door.y);
  await a.page.getByText("Não dá pra colocar aí.").waitFor();
  expect(saves.at(-1)?.items).toEqual([]);
  await a.context.close();
}, 300_000);

it("a staff member builds in the plaza, copies the place as code and undoes it", async () => {
  await service.call("POST", "/test/reset");
  await service.call("POST", "/test/seed", { users: [ana], servers: [] });
  await service.call("POST", "/test/game/home", { username: "ana", settled: true, kitTaken: true, builder: true });
  const a = await player(ana);
  await a.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: stack.site.url });
  await curtainDown(a.page);
  await a.page.getByRole("button", { name: "Construir" }).click();
  const tray = a.page.getByTestId("builder-tray");
  await tray.getByLabel("Procurar peça").fill("Sofá");
  await tray.getByRole("button", { name: "Sofá", exact: true }).click();
  const tile = await tilePoint(a.page, 4, 12);
  await a.page.mouse.click(tile.x, tile.y);
  const sofaAt = (f: Player["received"][number]) =>
    f.t === "dravon:items" && (f.d.items as { kind: string; x: number; y: number }[]).some((i) => i.kind === "sofa" && i.x === 4 && i.y === 12);
  await expect.poll(() => a.received.some(sofaAt)).toBe(true);

  await tray.getByRole("button", { name: "Copiar" }).click();
  await a.page.getByText("Copiado: cole na função desse lugar em places.").waitFor();
  const code = await a.page.evaluate(() => navigator.clipboard.readText());
  expect(code).toContain('put("sofa", 4, 12);');
  expect(code).toContain('named("npc-guide", "npcguide", 2, 8);');

  const itemsFrames = a.received.filter((f) => f.t === "dravon:items").length;
  await tray.getByRole("button", { name: "Desfazer" }).click();
  await a.page.getByRole("button", { name: "Desfazer tudo" }).click();
  await expect.poll(() => a.received.filter((f) => f.t === "dravon:items").length).toBeGreaterThan(itemsFrames);
  expect(sofaAt(a.received.filter((f) => f.t === "dravon:items").at(-1)!)).toBe(false);
  await a.context.close();
}, 300_000);

it("a colour dragged in Meu gato recolours the cat at once and is saved once; the guitar plays from the keyboard and a song by itself", async () => {
  await service.call("POST", "/test/reset");
  await service.call("POST", "/test/seed", { users: [ana], servers: [] });
  await service.call("POST", "/test/game/home", {
    username: "ana",
    settled: true,
    kitTaken: true,
  });
  const a = await player(ana);
  const saves: string[] = [];
  a.page.on("request", (request) => {
    if (request.method() === "PUT" && request.url().endsWith("/game/look"))
      saves.push(request.postData() ?? "");
  });
  await curtainDown(a.page);

  await a.page.getByRole("button", { name: "Meu gato", exact: true }).click();
  const panel = a.page.getByRole("region", { name: "Meu gato" });
  const preview = panel.getByTestId("cat-turn-preview");
  const pixels = () =>
    preview.evaluate((canvas) =>
      Array.from(
        (canvas as HTMLCanvasElement)
          .getContext("2d")!
          .getImageData(0, 0, 24, 34).data,
      ).join(","),
    );
  const before = await pixels();
  // a drag across the picker: many inputs, closer together than 350 ms
  await panel
    .getByLabel("Escolher outra cor de pelo")
    .evaluate(async (input) => {
      const set = Object.getOwnPropertyDescriptor(
        HTMLInputElement.prototype,
        "value",
      )!.set!;
      for (const colour of ["#203040", "#305070", "#4070a0", "#3080c0"]) {
        set.call(input, colour);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await new Promise((done) => setTimeout(done, 60));
      }
    });
  await expect.poll(pixels, { timeout: 30_000 }).not.toBe(before);
  await expect.poll(() => saves.length, { timeout: 30_000 }).toBe(1);
  expect(JSON.parse(saves[0]!).look.furColor).toBe("#3080c0");
  await panel.getByRole("button", { name: "Fechar" }).click();

  // the plaza's guitar at (12, 4): a click on it opens the panel; keys play chords, held keys once
  const at = await tilePoint(a.page, 12, 4, 10);
  await a.page.mouse.click(at.x, at.y);
  const guitar = a.page.getByRole("region", { name: "Violão" });
  await guitar.waitFor({ timeout: 60_000 });
  const plays = () => a.sent.filter((f) => f.t === "dravon:play");
  await a.page.keyboard.down("1");
  await expect.poll(() => plays().length).toBe(1);
  await a.page.keyboard.up("1");
  await a.page.keyboard.press("d");
  await expect.poll(() => plays().map((f) => f.d.note)).toEqual([0, 2]);

  // a song from the songbook plays by itself until a key stops it
  await guitar.getByTitle("Tocar uma música da cartilha").click();
  await guitar
    .getByTitle(/^Tocar .*: o instrumento toca sozinho$/)
    .first()
    .click();
  await expect
    .poll(() => plays().length, { timeout: 60_000 })
    .toBeGreaterThan(5);
  await a.page.keyboard.press("Escape");
  await guitar.waitFor({ state: "detached" });
  const stopped = plays().length;
  // a round trip through the service later, nothing more was played and the look was saved only once
  await a.page.getByLabel("Falar na cabana").fill("parou");
  await a.page.keyboard.press("Enter");
  await expect
    .poll(() =>
      a.received.some((f) => f.t === "dravon:said" && f.d.text === "parou"),
    )
    .toBe(true);
  expect(plays().length).toBe(stopped);
  expect(saves).toHaveLength(1);
  await a.context.close();
}, 300_000);
