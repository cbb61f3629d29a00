// A page for the chat benchmark: one channel of 10,000 messages in the real chat view, then a scroll from the
// newest to the oldest; the numbers land in window.__bench for the runner to print.
import { createRoot } from "react-dom/client";
import "./page.css";
import type { Access, Bootstrap, Message } from "../../core/records.ts";
import { makeSession } from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { ChatView } from "../view/ChatView.tsx";

const COUNT = Number(new URLSearchParams(location.search).get("count")) || 10_000;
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
  textChannels: [{ id: "c1", serverId: "s1", name: "geral", position: 0, categoryId: null }],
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
const env = makeSession({
  getAccess: async () => access,
  getBootstrap: async () => boot,
  getMessages: async () => ({ messages, hasMore: false }),
});

const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

// What a person sees on opening the channel: its newest message on screen.
function newestOnScreen(): boolean {
  const scroller = document.querySelector<HTMLElement>("[data-testid=message-scroller]");
  const newest = document.getElementById(`msg-m${COUNT - 1}`);
  if (!scroller || !newest) return false;
  const view = scroller.getBoundingClientRect();
  const row = newest.getBoundingClientRect();
  return row.height > 0 && row.top >= view.top && row.bottom <= view.bottom + 1;
}

async function measure(startedAt: number) {
  while (!newestOnScreen()) await frame();
  const shownAt = await frame();
  const scroller = document.querySelector<HTMLElement>("[data-testid=message-scroller]")!;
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
  (window as unknown as { __bench: unknown }).__bench = {
    messages: COUNT,
    firstPaintMs: Math.round(shownAt - startedAt),
    frames: frames.length,
    frameP50Ms: +at(0.5).toFixed(1),
    frameP95Ms: +at(0.95).toFixed(1),
    frameMaxMs: +frames[frames.length - 1].toFixed(1),
  };
}

const startedAt = performance.now();
createRoot(document.getElementById("root")!).render(
  <SessionProvider deps={() => env.deps}>
    <LayoutProvider>
      <div className="flex h-screen flex-col bg-bg text-text-1">
        <ChatView channelId="c1" target={{ kind: "text", name: "geral" }} />
      </div>
    </LayoutProvider>
  </SessionProvider>,
);
void measure(startedAt);
