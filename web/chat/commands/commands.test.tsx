import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { renderComposer as start } from "../view/composer-testing.tsx";
import {
  ADMIN_TABLE,
  MUSIC_TABLE,
  adminBotCommands,
  commandMatches,
  commandTableFor,
  filterBotCommands,
} from "./bot-commands.ts";

const names = (list: readonly { name: string }[]) => list.map((c) => c.name);

describe("command tables", () => {
  it.each([
    ["d", ["desbanir", "dj", "djs"]],
    ["  DJ ", ["dj", "djs"]],
    ["x", []],
  ])("%j lists %j in table order", (typed, expected) => {
    expect(names(filterBotCommands(adminBotCommands, typed))).toEqual(expected);
  });

  it("an empty filter lists every command", () => {
    expect(filterBotCommands(adminBotCommands, "")).toHaveLength(13);
  });

  it.each([
    [{ botConversation: true, serverChannel: false, isAdmin: true, musicAccess: true }, ADMIN_TABLE],
    [{ botConversation: true, serverChannel: false, isAdmin: false, musicAccess: true }, null],
    [{ botConversation: false, serverChannel: true, isAdmin: true, musicAccess: true }, MUSIC_TABLE],
    [{ botConversation: false, serverChannel: true, isAdmin: true, musicAccess: false }, null],
    [{ botConversation: false, serverChannel: false, isAdmin: true, musicAccess: true }, null],
  ])("%j offers %j", (where, table) => {
    expect(commandTableFor(where)).toBe(table);
  });

  it.each([
    ["/", 6],
    ["/to", 1],
    ["/tocar ", 0],
    ["/tocar x", 0],
    [" /tocar", 0],
    ["oi /to", 0],
  ])("the text %j lists %i commands", (text, count) => {
    expect(commandMatches(MUSIC_TABLE, text)).toHaveLength(count);
  });
});

const input = () => screen.getByRole("textbox", { name: "Mensagem" }) as HTMLTextAreaElement;
const type = (text: string) =>
  fireEvent.change(input(), { target: { value: text, selectionStart: text.length } });
const key = (k: string) => fireEvent.keyDown(input(), { key: k });
const rows = () => screen.queryAllByRole("option").map((o) => o.textContent);
const rowNames = () => screen.queryAllByRole("option").map((o) => o.querySelector("span")?.textContent);
const highlighted = () =>
  screen.getAllByRole("option").findIndex((o) => o.getAttribute("aria-selected") === "true");

afterEach(cleanup);

describe("the composer's command list", () => {
  it("a complete lone command goes out on Enter; Tab completes it with a space and hides the list", () => {
    const { send } = start(MUSIC_TABLE);
    type("/tocar");
    expect(screen.getByText("🎵 Música na sala de voz")).not.toBeNull();
    expect(rows()).toHaveLength(1);
    key("Tab");
    expect(input().value).toBe("/tocar ");
    expect(rows()).toEqual([]);
    type("/tocar");
    key("Enter");
    expect(send).toHaveBeenCalledWith("/tocar", null);
  });

  it("Enter on a partial name picks the highlighted row; arrows wrap; a pointer press picks", () => {
    const { send } = start(ADMIN_TABLE);
    type("/d");
    expect(rowNames()).toEqual(["/desbanir", "/dj", "/djs"]);
    key("ArrowUp");
    expect(highlighted()).toBe(2);
    key("ArrowDown");
    expect(highlighted()).toBe(0);
    key("ArrowDown");
    key("Enter");
    expect(input().value).toBe("/dj ");
    expect(send).not.toHaveBeenCalled();
    type("/st");
    fireEvent.mouseDown(screen.getByRole("option"));
    expect(input().value).toBe("/status ");
  });

  it("Escape hides the list until the text changes", () => {
    start(ADMIN_TABLE);
    type("/a");
    key("Escape");
    expect(rows()).toEqual([]);
    type("/aj");
    expect(rows()).toHaveLength(1);
  });

  it("offers nothing where no table applies", () => {
    start(null);
    type("/");
    expect(rows()).toEqual([]);
  });
});
