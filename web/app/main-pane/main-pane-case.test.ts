import { describe, expect, it } from "vitest";
import type { Access } from "../../core/records.ts";
import { dm, person, testServer } from "../../shell/switcher/switcher-fixtures.ts";
import { locationCrumb, type CrumbInputs } from "../../shell/titlebar/location-crumb.ts";
import { mainPaneCase } from "./main-pane-case.ts";

const me = person("me", "Eu");
const bia = person("bia", "Bia");
const full = testServer("s1", "Gatos", { text: ["geral"], voice: ["Sala"] });
const bare = testServer("s2", "Vazio");
const withGame: Access = { user: me, admin: false, perms: [], nativeShare: false, game: true };
const noGame: Access = { ...withGame, game: false };

const base: CrumbInputs & { access: Access | null } = {
  user: me,
  homeOpen: false,
  homeTab: "dms",
  activeDmId: null,
  dms: [dm("d1", bia)],
  activeServerId: "s1",
  getServer: (id) => [full, bare].find((s) => s.id === id) ?? null,
  viewedChannelId: null,
  access: withGame,
};

type Row = [string, Partial<typeof base>, string, string | null];

// Each row: the place, the view the pane shows, and the title bar's crumb.
const rows: Row[] = [
  ["home on the game tab", { homeOpen: true, homeTab: "game" }, "game", "Jogo"],
  [
    "the game tab without game access",
    { homeOpen: true, homeTab: "game", access: noGame },
    "home-empty",
    "Jogo",
  ],
  [
    "the game tab without access, in a conversation",
    { homeOpen: true, homeTab: "game", access: noGame, activeDmId: "d1" },
    "dm-chat d1",
    "Jogo",
  ],
  ["friends", { homeOpen: true, homeTab: "friends" }, "friends", "Início › Amigos"],
  ["an open conversation", { homeOpen: true, activeDmId: "d1" }, "dm-chat d1", "Início › Bia"],
  ["a conversation not in the list", { homeOpen: true, activeDmId: "gone" }, "home-empty", "Início"],
  ["home with nothing selected", { homeOpen: true }, "home-empty", "Início"],
  ["a server's quests", { viewedChannelId: "quests" }, "quests Gatos", "Gatos › Missões"],
  ["a text channel", { viewedChannelId: "s1-t-geral" }, "text-chat s1-t-geral", "Gatos › #geral"],
  ["a voice room", { viewedChannelId: "s1-v-Sala" }, "voice-room Sala", "Gatos › Sala"],
  ["a server with nothing viewed", {}, "server-empty Gatos", "Gatos"],
  ["a server without channels", { activeServerId: "s2", viewedChannelId: "" }, "server-empty Vazio", "Vazio"],
  ["no server", { activeServerId: null }, "no-servers", null],
  ["a server not in the list", { activeServerId: "gone" }, "no-servers", null],
  ["signed out", { user: null, homeOpen: true }, "home-empty", null],
];

describe("main pane and location crumb", () => {
  it.each(rows)("%s", (_, over, view, crumb) => {
    const inputs = { ...base, ...over };
    const picked = mainPaneCase(inputs);
    const detail =
      "channelId" in picked
        ? ` ${picked.channelId}`
        : "server" in picked
          ? ` ${picked.server.name}`
          : "room" in picked
            ? ` ${picked.room.name}`
            : "";
    expect(picked.view + detail).toBe(view);
    const shown = locationCrumb(inputs);
    expect(shown ? [shown.title, shown.subtitle].filter(Boolean).join(" › ") : null).toBe(crumb);
  });

  it("hands the chat view its target", () => {
    expect(mainPaneCase({ ...base, homeOpen: true, activeDmId: "d1" })).toMatchObject({
      target: { kind: "dm", other: bia },
    });
    expect(mainPaneCase({ ...base, viewedChannelId: "s1-t-geral" })).toMatchObject({
      target: { kind: "text", name: "geral" },
    });
  });
});
