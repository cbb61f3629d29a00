// Every case of the hostile-content corpus renders inert in the whole chat view: nothing runs, navigates, opens or
// asks, and every address in the page is a checked web address.
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterAll, describe, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import type { Message } from "../../core/records.ts";
import { makeSignedInSession } from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { platform } from "../../shell/platform/platform.ts";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { testServer } from "../../shell/switcher/switcher-fixtures.ts";
import { dialogHead, drainDialogs } from "../content/testing.ts";
import corpus from "../fixtures/hostile-content.json";
import { drawEveryRow } from "./list-layout-testing.ts";
import { ChatView } from "./ChatView.tsx";

drawEveryRow();

const me = { id: "me", name: "Eu", username: "eu" };
const server = testServer("s1", "Gatos", { text: ["geral"], members: [me] });
const channelId = server.textChannels[0].id;
const cardUrl = (i: number) => `https://cartao${i}.exemplo.com/`;

const history: Message[] = [
  ...corpus.messages.map((m, i) => ({
    id: `m${i}`,
    channelId,
    authorId: `a${i % corpus.names.length}`,
    authorName: corpus.names[i % corpus.names.length],
    authorImage: i % 2 ? "javascript:window.__pwned=1" : null,
    content: m.content,
    createdAt: 1_700_000_000_000 + i * 1000,
  })),
  ...corpus.linkCards.map((_c, i) => ({
    id: `c${i}`,
    channelId,
    authorId: "a0",
    authorName: "Cartões",
    content: `veja ${cardUrl(i)}`,
    createdAt: 1_700_000_100_000 + i * 1000,
  })),
];

// The test page has no browser dialogs of its own: stand-ins record any call.
const spies = {
  open: vi.fn(() => null),
  alert: vi.fn(),
  confirm: vi.fn(() => false),
  prompt: vi.fn(() => null),
  openExternal: vi.spyOn(platform, "openExternal").mockResolvedValue(),
};
Object.assign(window, { open: spies.open, alert: spies.alert, confirm: spies.confirm, prompt: spies.prompt });
vi.spyOn(api, "getPins").mockResolvedValue({ messages: [] });
vi.spyOn(api, "getGifConfig").mockResolvedValue({ enabled: false, provider: null });
vi.spyOn(api, "unfurl").mockImplementation(async (url: string) => {
  const i = [...Array(corpus.linkCards.length).keys()].find((k) => cardUrl(k) === url);
  return i === undefined ? undefined : corpus.linkCards[i].card;
});

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));
const startHref = window.location.href;

function renderCorpus(background: string) {
  localStorage.setItem(PREF_KEYS.chatBg, background);
  const env = makeSignedInSession(me, [server], history);
  return render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <ChatView channelId={channelId} target={{ kind: "text", name: "<b>geral</b>" }} />
      </LayoutProvider>
    </SessionProvider>,
  );
}

function expectInert(root: HTMLElement) {
  expect(root.querySelectorAll("script, style, object, embed, link, meta, base, form[action]")).toHaveLength(
    0,
  );
  for (const el of root.querySelectorAll("*")) {
    for (const attr of el.getAttributeNames())
      expect(attr.startsWith("on"), `${el.tagName} ${attr}`).toBe(false);
    for (const name of ["href", "src", "action", "formaction", "srcdoc"]) {
      const value = el.getAttribute(name);
      if (value !== null) expect(value, `${el.tagName} ${name}`).toMatch(/^(https?:\/\/|blob:|\/(?!\/))/);
    }
  }
  for (const frame of root.querySelectorAll("iframe")) {
    expect(frame.getAttribute("src")).toMatch(/^https:\/\//);
    expect(frame.getAttribute("sandbox") ?? "").not.toMatch(/top-navigation|allow-modals|allow-forms/);
  }
  expect((window as { __pwned?: unknown }).__pwned).toBeUndefined();
  expect(window.location.href).toBe(startHref);
  expect(dialogHead()).toBeNull();
  for (const spy of Object.values(spies)) expect(spy).not.toHaveBeenCalled();
}

afterAll(() => localStorage.clear());

describe("hostile content", () => {
  it.each(corpus.backgrounds)(
    "renders the whole corpus inert under the background %j",
    async (background) => {
      const { container } = renderCorpus(background);
      await settle();
      await settle();
      for (const m of corpus.messages)
        expect(container.textContent).toContain(m.content.slice(0, 40).replace(/<@[^>]*>/, ""));
      expectInert(container);

      // No address may add declarations of its own to any element.
      for (const el of container.querySelectorAll<HTMLElement>("[style]")) {
        expect([el.style.display, el.style.color]).not.toContain("none");
        expect(el.style.color).not.toBe("red");
      }

      // Link cards whose address was not a web address do nothing when pressed.
      for (const title of ["Clique aqui", "Dados", "Player", "Player sem https"]) {
        const card = [...container.querySelectorAll("button")].find((b) => b.textContent?.includes(title));
        if (card) fireEvent.click(card);
      }
      await settle();
      const clicked = spies.openExternal.mock.calls.length + (dialogHead() ? 1 : 0);
      drainDialogs();
      // Cards with https addresses may ask to open them; those without an address never do.
      expect(clicked).toBeLessThanOrEqual(3);
      spies.openExternal.mockClear();
      cleanup();
    },
  );

  it("isolates bidi controls and lets very long words break", async () => {
    const { container } = renderCorpus("none");
    await settle();
    const bidi = corpus.messages.find((m) => m.name === "bidi override")!.content;
    const holder = [...container.querySelectorAll("span")].find((s) => s.textContent === bidi)!;
    expect(holder.closest("[class*='unicode-bidi:isolate']")).not.toBeNull();
    const long = [...container.querySelectorAll(".mv-message-text")].find((el) =>
      el.textContent?.startsWith("aaaa"),
    )!;
    expect(long.className).toContain("[overflow-wrap:anywhere]");
    cleanup();
  });
});
