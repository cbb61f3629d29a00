import { describe, expect, it } from "vitest";
import { BOT_USER_ID } from "../../core/records.ts";
import { dm, person, testServer } from "./switcher-fixtures.ts";
import { moveSelection, parseQuery, peopleOf, switcherItems, type SwitcherSource } from "./switcher-items.ts";

const me = person("me", "Eu");
const ana = person("ana", "Ana", "aninha");
const bia = person("bia", "Bia");
const caio = person("caio", "Caio");
const bot = person(BOT_USER_ID, "Murvela");

const source: SwitcherSource = {
  userId: me.id,
  dms: [dm("d-bia", bia), dm("d-ana", ana)],
  friends: { friends: [{ id: "f1", user: ana }], incoming: [], outgoing: [] },
  servers: [
    testServer("s1", "Gatos", {
      text: ["geral", "memes"],
      voice: ["Sala geral"],
      members: [me, bot, caio, ana],
    }),
    testServer("s2", "Jogos", { text: ["lobby-geral"], voice: ["Sala"], members: [caio] }),
  ],
};

const listed = (input: string) =>
  switcherItems(source, input).map((item) => {
    switch (item.kind) {
      case "dm":
        return `${item.section}: ${item.user.name}`;
      case "person":
        return `${item.section}: ${item.user.name} (${item.from})`;
      case "text":
        return `${item.section}: #${item.channel.name} · ${item.server.name}`;
      case "voice":
        return `${item.section}: ${item.room.name} · ${item.server.name}`;
      case "server":
        return `${item.section}: ${item.server.name}`;
    }
  });

describe("quick switcher items", () => {
  it.each<[string, string, string[]]>([
    [
      "an empty query lists recent conversations and servers only",
      "",
      ["Conversas recentes: Bia", "Conversas recentes: Ana", "Servidores: Gatos", "Servidores: Jogos"],
    ],
    [
      "# and a word lists the matching text channels and voice rooms only",
      "#  GERAL",
      [
        "Canais de texto: #geral · Gatos",
        "Canais de texto: #lobby-geral · Jogos",
        "Canais de voz: Sala geral · Gatos",
      ],
    ],
    [
      "@ alone lists every conversation and every person, without the user and the bot",
      "@",
      [
        "Conversas recentes: Bia",
        "Conversas recentes: Ana",
        "Pessoas: Ana (amigo)",
        "Pessoas: Bia (conversa)",
        "Pessoas: Caio (Gatos)",
      ],
    ],
    [
      "a plain term searches every section, user names included",
      "  anin",
      ["Conversas recentes: Ana", "Pessoas: Ana (amigo)"],
    ],
    ["* lists servers by name", "*jog", ["Servidores: Jogos"]],
    ["a term that matches nothing lists nothing", "zzz", []],
  ])("%s", (_, input, expected) => {
    expect(listed(input)).toEqual(expected);
  });

  it("caps every section", () => {
    const many = Array.from({ length: 30 }, (_, i) =>
      person(`p${i}`, `Pessoa ${String(i).padStart(2, "0")}`),
    );
    const big: SwitcherSource = {
      userId: null,
      dms: many.map((p) => dm(`d-${p.id}`, p)),
      friends: { friends: [], incoming: [], outgoing: [] },
      servers: Array.from({ length: 30 }, (_, i) =>
        testServer(`s${i}`, `Servidor ${i}`, { text: [`t${i}a`, `t${i}b`], voice: [`v${i}`] }),
      ),
    };
    const count = (input: string, section: string) =>
      switcherItems(big, input).filter((item) => item.section === section).length;
    expect(count("@", "Conversas recentes")).toBe(12);
    expect(count("@", "Pessoas")).toBe(24);
    expect(count("#", "Canais de texto")).toBe(24);
    expect(count("#", "Canais de voz")).toBe(24);
    expect(count("", "Servidores")).toBe(24);
    expect(new Set(switcherItems(big, "@").map((i) => i.key)).size).toBe(36);
  });

  it("keeps a friend who is also a conversation partner once, labelled as a friend, in the conversation's place", () => {
    const people = [...peopleOf(source).entries()].map(([id, p]) => `${id}:${p.from}`);
    expect(people).toEqual(["bia:conversa", "ana:amigo", "caio:Gatos"]);
  });

  it.each([
    ["", { filter: "all", term: "", hasPrefix: false }],
    ["  Ana ", { filter: "all", term: "ana ", hasPrefix: false }],
    ["@ Ana", { filter: "people", term: "ana", hasPrefix: true }],
    ["##x", { filter: "channels", term: "#x", hasPrefix: true }],
    [" *", { filter: "servers", term: "", hasPrefix: true }],
  ])("parses %j", (input, parsed) => {
    expect(parseQuery(input)).toEqual(parsed);
  });
});

describe("switcher selection", () => {
  it.each([
    [0, 3, -1, 2],
    [2, 3, 1, 0],
    [1, 3, 1, 2],
    [7, 3, 1, 0],
    [0, 0, 1, 0],
  ] as const)("from %i of %i by %i goes to %i", (index, count, step, next) => {
    expect(moveSelection(index, count, step)).toBe(next);
  });
});
