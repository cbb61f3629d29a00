import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import { ApiError } from "../../core/api-error.ts";
import type { Server, VoiceState } from "../../core/records.ts";
import type { SessionApi } from "../../core/session/ports.ts";
import {
  ana,
  bia,
  fakeCalls,
  FakeCallEngine,
  makeSignedInSession,
  readyPayload,
  server,
} from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { forgetDecorations } from "./DecoratedAvatar.tsx";
import { DmCallButton, DmCallPanel } from "./DmCall.tsx";
import { VoiceMediaProvider } from "../media/VoiceMediaContext.tsx";
import type { VideoTrack } from "../media/voice-media.ts";
import { FakeVoiceMedia } from "../testing/fake-media.ts";
import { useAttachedVideo } from "./video.ts";
import { TileGrid, VoiceRoomView } from "./VoiceRoomView.tsx";

const cid = { id: "u-cid", name: "Cid", username: "cid" };
const member = (u: typeof ana, roleIds: string[] = []) => ({ ...u, image: null, roleIds, voiceMuted: false });
// Ana owns the server; Bia is a moderator, Cid holds no role.
const gatos: Server = server("s1", {
  roles: [{ id: "mod", serverId: "s1", name: "Mod", color: null, position: 0, hoist: false, permissions: 4 }],
  members: [member(ana), member(bia, ["mod"]), member(cid)],
});
const sala = gatos.voiceRooms[0]!;
const vs = (userId: string, over: Partial<VoiceState> = {}): VoiceState => ({
  userId,
  roomId: sala.id,
  muted: false,
  deafened: false,
  sharing: false,
  ...over,
});

async function mount(as: typeof ana, api: Partial<SessionApi> = {}) {
  const engine = new FakeCallEngine();
  const media = new FakeVoiceMedia();
  const env = makeSignedInSession(as, [gatos], [], api, { calls: fakeCalls(engine).calls });
  render(
    <SessionProvider deps={() => env.deps}>
      <VoiceMediaProvider media={media}>
        <LayoutProvider>
          <VoiceRoomView room={sala} />
        </LayoutProvider>
      </VoiceMediaProvider>
    </SessionProvider>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  const ready = (states: VoiceState[]) =>
    act(() =>
      env.gateway.deliver("ready", readyPayload({ user: as, servers: [gatos], voiceStates: states })),
    );
  return { env, engine, media, ready };
}

async function inRoom(as: typeof ana, states: VoiceState[], api: Partial<SessionApi> = {}) {
  const mounted = await mount(as, api);
  mounted.ready(states);
  await act(() => mounted.env.store.joinRoom(sala.id));
  return mounted;
}

const tiles = (kind: string) => document.querySelectorAll(`[data-tile="${kind}"]`);
// Bia wears the cats frame; Cid's profile cannot be read; Ana has none.
const profiles = () =>
  vi.spyOn(api, "getProfile").mockImplementation(async (id) => {
    if (id === cid.id) throw new Error("offline");
    const user = id === bia.id ? bia : ana;
    return {
      user,
      banner: null,
      bio: null,
      badges: [],
      cardFrame: null,
      decoration: id === bia.id ? "cats" : null,
    };
  });

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  forgetDecorations();
  profiles();
  // The grid measures its box; the test page has no layout, so it is given one.
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("voice room view", () => {
  it("shows who is in before joining, then three avatar tiles; a camera turns into one tile and two chips", async () => {
    const { media, ready } = await mount(ana);
    ready([vs(bia.id), vs(cid.id)]);
    expect(screen.getByText("2 pessoas na sala.")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Entrar na sala" })));
    expect(screen.getByText("3 pessoas")).toBeTruthy();
    expect(tiles("participant")).toHaveLength(3);

    media.cameras.add(bia.id);
    act(() => media.changed());
    expect(tiles("participant")).toHaveLength(1);
    expect(document.querySelectorAll("[data-chip]")).toHaveLength(2);
  });

  it.each([
    [
      "the media connection",
      new Error("could not establish signal connection"),
      "Não deu para entrar na sala. Tente de novo.",
    ],
    ["the room token", new ApiError(404, "not_found", "Sala não encontrada."), "Sala não encontrada."],
  ])("says why a join failed (%s), until the next try starts", async (_what, error, text) => {
    const { engine, ready } = await mount(ana);
    ready([vs(bia.id)]);
    let fail = true;
    const join = engine.join;
    engine.join = async (roomId) => {
      if (fail) throw error;
      return join(roomId);
    };
    const enter = () => screen.getByRole("button", { name: "Entrar na sala" });
    await act(async () => fireEvent.click(enter()));
    expect(screen.getByText(text)).toBeTruthy();
    expect(enter()).toBeTruthy();
    fail = false;
    await act(async () => fireEvent.click(enter()));
    expect(screen.queryByText(text)).toBeNull();
    expect(screen.getByText("2 pessoas")).toBeTruthy();
  });

  it("draws each avatar in its owner's frame, asking each profile once; an unreadable profile leaves it bare", async () => {
    const asked = profiles();
    const { media } = await inRoom(ana, [vs(bia.id), vs(cid.id)]);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const frameOf = (el: Element) =>
      el.querySelector("[data-avatar-frame]")?.getAttribute("data-avatar-frame");
    const byName = (name: string) => screen.getByRole("button", { name });
    expect([frameOf(byName("Ana")), frameOf(byName("Bia")), frameOf(byName("Cid"))]).toEqual([
      undefined,
      "cats",
      undefined,
    ]);
    expect(byName("Bia").querySelectorAll("[data-frame-emoji]")).toHaveLength(8);

    media.cameras.add(ana.id);
    act(() => media.changed());
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(frameOf(document.querySelector(`[data-chip="${bia.id}"]`)!)).toBe("cats");
    expect(asked.mock.calls.map(([id]) => id).sort()).toEqual([ana.id, bia.id, cid.id]);
  });

  it("gives a sharer with a camera a stream tile and a camera tile; the stream says Ao vivo until watched", async () => {
    const { engine, media } = await inRoom(ana, [vs(bia.id, { sharing: true }), vs(cid.id)]);
    media.cameras.add(bia.id);
    act(() => media.changed());
    expect(tiles("stream")).toHaveLength(1);
    expect(tiles("participant")).toHaveLength(1);
    const stream = screen.getByRole("button", { name: "Assistir a live de Bia" });
    expect(within(stream).getByText("Ao vivo")).toBeTruthy();
    fireEvent.click(within(stream).getByRole("button", { name: "Assistir" }));
    expect(engine.watched.has(bia.id)).toBe(true);
    expect(screen.getByText("Carregando a tela de Bia…")).toBeTruthy();
  });

  it("a choice in a stream's options does not also activate the tile under it", async () => {
    const { env, engine, ready } = await mount(ana);
    ready([vs(bia.id, { sharing: true })]);
    engine.sharing = true;
    await act(() => env.store.joinRoom(sala.id));
    const options = (name: string) =>
      within(screen.getByRole("button", { name })).getByRole("button", { name: "Opções da live" });
    const restore = (name: string) =>
      fireEvent.click(screen.getAllByTitle("Restaurar").find((b) => b.textContent?.includes(name))!);
    fireEvent.click(options("Assistir a live de Bia"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Minimizar" }));
    // Minimised, and still not fetched.
    expect(engine.watched.has(bia.id)).toBe(false);
    restore("Bia");
    expect(screen.getByRole("button", { name: "Assistir a live de Bia" })).toBeTruthy();
    fireEvent.click(options("Ver a prévia da sua live"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Minimizar" }));
    restore("Ana");
    expect(screen.getByRole("button", { name: "Ver a prévia da sua live" })).toBeTruthy();
  });

  it("offers kick to a moderator over a member, never on the owner or the user's own tile", async () => {
    const moderate = vi.fn<SessionApi["moderate"]>(async () => {});
    await inRoom(bia, [vs(ana.id), vs(cid.id)], { moderate });
    const kickOn = (name: string) =>
      within(screen.getByRole("button", { name })).queryByRole("button", { name: "Desconectar da sala" });
    expect(kickOn("Cid")).toBeTruthy();
    expect(kickOn("Ana")).toBeNull();
    expect(kickOn("Bia")).toBeNull();
    fireEvent.click(kickOn("Cid")!);
    expect(moderate).toHaveBeenCalledWith("s1", {
      targetId: cid.id,
      action: "disconnect",
      roomId: undefined,
    });
  });
});

describe("a direct conversation's call", () => {
  async function mountCall(engine: FakeCallEngine) {
    const dm = { id: "dm1", other: { ...bia, image: null }, lastMessage: null, unread: 0, updatedAt: 1 };
    const env = makeSignedInSession(
      ana,
      [gatos],
      [],
      {
        getBootstrap: async () => ({
          user: ana,
          servers: [gatos],
          dms: [dm],
          friends: { friends: [], incoming: [], outgoing: [] },
        }),
      },
      { calls: fakeCalls(engine).calls },
    );
    render(
      <SessionProvider deps={() => env.deps}>
        <LayoutProvider>
          <DmCallButton dmId="dm1" other={bia} />
          <DmCallPanel dmId="dm1" other={bia} />
        </LayoutProvider>
      </SessionProvider>,
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    act(() => env.gateway.deliver("ready", readyPayload({ servers: [gatos], dms: [dm] })));
    return env;
  }

  it("reads Ligar, then Entrar na chamada while the other is in, and shows the room without kick", async () => {
    const engine = new FakeCallEngine();
    const env = await mountCall(engine);
    expect(screen.getByRole("button", { name: "Ligar" }).title).toBe("Ligar para Bia");
    expect(document.querySelector("[data-call-panel]")).toBeNull();
    act(() => env.gateway.deliver("voiceState", vs(bia.id, { roomId: "dm1" })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Entrar na chamada" })));
    expect(screen.getByRole("button", { name: "Sair da chamada" })).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Chamada com Bia" })).toBeTruthy();
    expect(tiles("participant")).toHaveLength(2);
    expect(screen.queryByRole("button", { name: "Desconectar da sala" })).toBeNull();
  });

  it("keeps a call that could not start in sight, saying so", async () => {
    const engine = new FakeCallEngine();
    engine.join = async () => {
      throw new Error("could not establish signal connection");
    };
    await mountCall(engine);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Ligar" })));
    expect(screen.getByRole("heading", { name: "Chamada com Bia" })).toBeTruthy();
    expect(screen.getByText("Não deu para entrar na sala. Tente de novo.")).toBeTruthy();
  });
});

describe("tile grid", () => {
  it("fits the tiles inside the grid's padding", async () => {
    const padded = { paddingLeft: "12px", paddingRight: "12px", paddingTop: "12px", paddingBottom: "12px" };
    vi.spyOn(window, "getComputedStyle").mockReturnValue(padded as unknown as CSSStyleDeclaration);
    render(<TileGrid count={4}>{(width) => <span data-width={width} />}</TileGrid>);
    // 1000 × 600 less 12 px on each side: two columns of (975 − 12) / 2.
    expect(document.querySelector("[data-width]")?.getAttribute("data-width")).toBe("481");
  });
});

describe("stream viewer", () => {
  it("opens on a click after the double-click time, zooms with the wheel; Escape resets, then closes", async () => {
    const { media } = await inRoom(ana, [vs(bia.id, { sharing: true })]);
    media.screens.add(bia.id);
    fireEvent.click(screen.getByRole("button", { name: "Assistir" }));
    const video = document.querySelector('[data-tile="stream"] video')!;
    fireEvent.click(video);
    expect(screen.queryByRole("dialog", { name: "Tela de Bia" })).toBeNull();
    act(() => vi.advanceTimersByTime(400));
    const viewer = screen.getByRole("dialog", { name: "Tela de Bia" });
    const area = viewer.querySelector("[data-viewer-video]")!.parentElement!;
    fireEvent.wheel(area, { deltaY: -100, clientX: 500, clientY: 300 });
    expect(within(viewer).getByText("arraste para mover · 2 cliques voltam ao normal")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(within(viewer).getByText("clique para aproximar")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Tela de Bia" })).toBeNull();
  });

  it("leaves the title bar and its window buttons uncovered", async () => {
    const { media } = await inRoom(ana, [vs(bia.id, { sharing: true })]);
    media.screens.add(bia.id);
    const bar = document.body.appendChild(document.createElement("header"));
    bar.className = "m2-titlebar";
    vi.spyOn(bar, "getBoundingClientRect").mockReturnValue(new DOMRect(4, 4, 1000, 44));
    try {
      fireEvent.click(screen.getByRole("button", { name: "Assistir" }));
      fireEvent.click(document.querySelector('[data-tile="stream"] video')!);
      act(() => vi.advanceTimersByTime(400));
      expect(screen.getByRole("dialog", { name: "Tela de Bia" }).style.top).toBe("48px");
    } finally {
      bar.remove();
    }
  });
});

describe("video attachment", () => {
  it("attaches again at each room change without taking the track off in between; off once at the end", () => {
    const calls: string[] = [];
    const recording = (name: string): VideoTrack => ({
      attach: (el) => (calls.push(`${name}on`), el),
      detach: (el) => (calls.push(`${name}off`), el),
    });
    const track = recording("");
    function Video({ tick, shown = track }: { tick: number; shown?: VideoTrack }) {
      const ref = useRef<HTMLVideoElement>(null);
      useAttachedVideo(shown, ref, tick);
      return <video ref={ref} />;
    }
    const view = render(<Video tick={0} />);
    view.rerender(<Video tick={1} />);
    view.rerender(<Video tick={2} />);
    expect(calls.filter((c) => c === "off")).toEqual([]);
    expect(calls.at(-1)).toBe("on");
    const other = recording("other ");
    calls.length = 0;
    view.rerender(<Video tick={2} shown={other} />);
    expect(calls).toEqual(["off", "other on"]);
    view.unmount();
    expect(calls.at(-1)).toBe("other off");
  });
});
