import { describe, expect, it } from "vitest";
import type { Party, PartyMember } from "../core/records.ts";
import { inviteList } from "./party-rules.ts";
import { whereText } from "./where-text.ts";

const look = { fur: "orange", pattern: "tabby", eyes: "green", hat: "none" } as PartyMember["look"];
const member = (userId: string, room: PartyMember["room"], leader = false): PartyMember => ({
  userId,
  name: userId.toUpperCase(),
  look,
  leader,
  room,
});

describe("whereText", () => {
  it.each([
    ["with the game closed", member("bia", null), "place:lobby", "com o jogo fechado"],
    ["in the room shown", member("bia", { ownerId: "place:lobby", ownerName: "" }), "place:lobby", "aqui"],
    [
      "in a public place",
      member("bia", { ownerId: "place:arena", ownerName: "" }),
      "me",
      "em Arena de Treino",
    ],
    [
      "in the user's cabin",
      member("bia", { ownerId: "me", ownerName: "Eu" }),
      "place:lobby",
      "na sua cabana",
    ],
    [
      "in the own cabin",
      member("bia", { ownerId: "bia", ownerName: "Bia" }),
      "place:lobby",
      "na própria cabana",
    ],
    ["in someone's cabin", member("bia", { ownerId: "cid", ownerName: "Cid" }), "me", "na cabana de Cid"],
    ["the user here at home", member("me", { ownerId: "me", ownerName: "Eu" }), "me", "aqui"],
  ])("%s", (_, m, here, text) => {
    expect(whereText(m, here, "me")).toBe(text);
  });
});

describe("whom to invite", () => {
  const cats = (...ids: string[]) => Object.fromEntries(ids.map((id) => [id, { name: id.toUpperCase() }]));

  it("a party of 4 with 1 pending is full for everyone left in the room", () => {
    const party: Party = {
      id: "p",
      members: ["me", "b", "c", "d"].map((id, i) => member(id, null, i === 0)),
      pending: [{ userId: "e", name: "E" }],
    };
    const list = inviteList(party, "me", cats("me", "b", "c", "d", "e", "f", "g"));
    expect(list.choices.map((c) => c.userId)).toEqual(["f", "g"]);
    expect(list.full).toBe(true);
    expect(list.nobody).toBeNull();
  });

  it.each([
    [
      "alone in the room",
      cats("me"),
      null,
      "Não tem mais ninguém nesta cabana. Visite alguém ou chame um amigo pra cá.",
    ],
    [
      "everyone already in the party",
      cats("me", "b"),
      { id: "p", members: [member("me", null, true), member("b", null)], pending: [] },
      "Todo mundo daqui já está no grupo.",
    ],
  ])("nobody to invite: %s", (_, roster, party, text) => {
    const list = inviteList(party as Party | null, "me", roster);
    expect(list.choices).toEqual([]);
    expect(list.nobody).toBe(text);
  });

  it("without a party nobody is full", () => {
    expect(inviteList(null, "me", cats("me", "b")).full).toBe(false);
  });
});
