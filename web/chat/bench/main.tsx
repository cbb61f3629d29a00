// A page for the chat benchmark: a channel of 10,000 messages in the real chat view, then a scroll from the
// newest to the oldest; the numbers land in window.__bench for the runner to print.
// ?open=click (the default) opens a small channel first and times the click on "#geral" until its newest message
// is on screen, as a user waits for it; ?open=start opens "#geral" at once and times from the script's start, so
// the page's start-up is counted too.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "./page.css";
import type { Access, Bootstrap, Message } from "../../core/records.ts";
import { makeSession } from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { ChatView } from "../view/ChatView.tsx";

const query = new URLSearchParams(location.search);
const COUNT = Number(query.get("count")) || 10_000;
const FROM_START = query.get("open") === "start";
const SCROLL_STEP_PX = 240;

const me = { id: "me", name: "Eu", username: "eu" };
const people = ["ana", "bia", "caio", "duda"].map((id) => ({
  id,
  name: id[0].toUpperCase() + id.slice(1),
  username: id,
}));
const server = {
  id: "s1",
  name: "Gatos",
  ownerId: "me",
  inviteCode: "gatos",
  image: null,
  captureProtected: false,
  roles: [],
  categories: [],
  textChannels: [
    { id: "c0", serverId: "s1", name: "avisos", position: 0, categoryId: null },
    { id: "c1", serverId: "s1", name: "geral", position: 1, categoryId: null },
  ],
  voiceRooms: [],
  members: [me, ...people].map((u) => ({ ...u, image: null, roleIds: [], voiceMuted: false })),
};

const texts = [
  "bom dia, gente!",
  "alguém joga hoje à noite? <@bia> <@me>",
  "olha isso http://127.0.0.1:9/pagina-do-gato, muito bom.",
  "kkkkkkkkkk",
  "Vou fazer um café e já volto. Quem quiser, avisa que eu trago também; tem bolo de cenoura.",
];

function history(): Message[] {
  const start = Date.now() - COUNT * 90_000;
  return Array.from({ length: COUNT }, (_, i) => {
    const author = people[Math.floor(i / 3) % people.length];
    return {
      id: `m${i}`,
      channelId: "c1",
      authorId: author.id,
      authorName: author.name,
      content: `${texts[i % texts.length]} (${i})`,
      createdAt: start + i * 90_000,
      editedAt: i % 17 === 0 ? start + i * 90_000 + 1000 : null,
    };
  });
}

const access: Access = { user: me, admin: false, perms: [], nativeShare: false, game: false };
const boot: Bootstrap = {
  user: me,
  servers: [server],
  dms: [],
  friends: { friends: [], incoming: [], outgoing: [] },
};
const messages = history();
const notices: Message[] = [0, 1, 2].map((i) => ({
  ...messages[i],
  id: `n${i}`,
  channelId: "c0",
  content: `aviso ${i}`,
}));
const env = makeSession({
  getAccess: async () => access,
  getBootstrap: async () => boot,
  getMessages: async (channelId) => ({ messages: channelId === "c1" ? messages : notices, hasMore: false }),
});

const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

// What a person sees on opening the channel: its newest message on screen.
function newestOnScreen(id: string): boolean {
  const scroller = document.querySelector<HTMLElement>("[data-testid=message-scroller]");
  const newest = document.getElementById(`msg-${id}`);
  if (!scroller || !newest) return false;
  const view = scroller.getBoundingClientRect();
  const row = newest.getBoundingClientRect();
  return row.height > 0 && row.top >= view.top && row.bottom <= view.bottom + 1;
}

async function shown(id: string): Promise<number> {
  while (!newestOnScreen(id)) await frame();
  return frame();
}

async function measure(startedAt: number) {
  // The runner starts its measures, then lets the page go on: before the click, and before the scroll.
  const bench = window as unknown as Record<string, unknown>;
  const handOver = async (step: string) => {
    bench[`__${step}Ready`] = true;
    while (!bench[`__${step}Go`]) await frame();
  };
  let openedAt = startedAt;
  if (!FROM_START) {
    await shown(notices[notices.length - 1].id);
    await handOver("open");
    await frame();
    openedAt = performance.now();
    document.querySelector<HTMLButtonElement>("[data-testid=open-geral]")!.click();
  }
  const shownAt = await shown(`m${COUNT - 1}`);
  if (FROM_START) {
    bench.__bench = { firstPaintMs: Math.round(shownAt - startedAt) };
    return;
  }
  const scroller = document.querySelector<HTMLElement>("[data-testid=message-scroller]")!;
  await handOver("scroll");
  const frames: number[] = [];
  let last = await frame();
  while (scroller.scrollTop > 0) {
    scroller.scrollTop = Math.max(0, scroller.scrollTop - SCROLL_STEP_PX);
    const now = await frame();
    frames.push(now - last);
    last = now;
  }
  frames.sort((a, b) => a - b);
  const at = (q: number) => frames[Math.min(frames.length - 1, Math.floor(q * frames.length))];
  bench.__bench = {
    messages: COUNT,
    firstPaintMs: Math.round(shownAt - openedAt),
    frames: frames.length,
    frameP50Ms: +at(0.5).toFixed(1),
    frameP95Ms: +at(0.95).toFixed(1),
    frameMaxMs: +frames[frames.length - 1].toFixed(1),
  };
}

function Page() {
  const [channel, setChannel] = useState(FROM_START ? "c1" : "c0");
  return (
    <div className="flex h-screen flex-col bg-bg text-text-1">
      <button type="button" data-testid="open-geral" onClick={() => setChannel("c1")}>
        #geral
      </button>
      <ChatView channelId={channel} target={{ kind: "text", name: channel === "c1" ? "geral" : "avisos" }} />
    </div>
  );
}

const startedAt = performance.now();
createRoot(document.getElementById("root")!).render(
  <SessionProvider deps={() => env.deps}>
    <LayoutProvider>
      <Page />
    </LayoutProvider>
  </SessionProvider>,
);
void measure(startedAt);
