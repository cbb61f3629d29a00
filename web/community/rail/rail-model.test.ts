import { describe, expect, it } from "vitest";
import { ApiError } from "../../core/api-error.ts";
import { server } from "../../core/session/session-fakes.ts";
import {
  addServerErrorText,
  badgeText,
  reorderedServerIds,
  serverHue,
  voiceIndicatorOf,
} from "./rail-model.ts";

describe("server rail", () => {
  it.each([
    ["", 0],
    ["a", 97],
    ["ab", 225],
    // long ids wrap around as unsigned 32-bit numbers, never going negative or losing precision
    ["srv_9f3k2m1x", 263],
    ["0123456789abcdefghij", 98],
  ])("serverHue(%j) is %d", (id, hue) => {
    expect(serverHue(id)).toBe(hue);
  });

  it.each([
    ["onto itself", "a", "a", null],
    ["first onto third", "a", "c", ["b", "a", "c", "d"]],
    ["onto the last: just above it", "b", "d", ["a", "c", "b", "d"]],
    ["last onto first", "d", "a", ["d", "a", "b", "c"]],
    ["an id not in the list", "x", "a", null],
  ])("dropping %s", (_, dragged, target, order) => {
    expect(reorderedServerIds(["a", "b", "c", "d"], dragged, target)).toEqual(order);
  });

  it("shows live before voice, voice for anyone in a room, nothing for empty rooms", () => {
    const two = server("s", {
      voiceRooms: [
        { id: "r1", serverId: "s", name: "1", position: 0, categoryId: null },
        { id: "r2", serverId: "s", name: "2", position: 1, categoryId: null },
      ],
    });
    const seats = (rooms: Record<string, { sharing: boolean }[]>) => (id: string) => rooms[id] ?? [];
    expect(voiceIndicatorOf(two, seats({}))).toBeNull();
    expect(voiceIndicatorOf(two, seats({ r1: [{ sharing: false }] }))).toBe("voice");
    expect(voiceIndicatorOf(two, seats({ r1: [{ sharing: false }], r2: [{ sharing: true }] }))).toBe("live");
    expect(voiceIndicatorOf(server("t"), seats({ "t-sala": [{ sharing: true }] }))).toBe("live");
  });

  it.each([
    [new ApiError(404, "invalid_invite", "x"), "Convite não encontrado. Confira o código."],
    [new ApiError(403, "banned", "x"), "Você foi banido deste servidor."],
    [new ApiError(0, "network", "x"), "Servidor fora do ar. Tente de novo."],
    [new ApiError(400, "invalid_body", "Nome longo demais"), "Algo deu errado. Tente de novo."],
    [new Error("boom"), "Algo deu errado. Tente de novo."],
  ])("a refused add says %#", (error, text) => {
    expect(addServerErrorText(error)).toBe(text);
  });

  it.each([
    [1, "1"],
    [99, "99"],
    [100, "99+"],
    [150, "99+"],
  ])("a count of %d reads %j", (count, text) => {
    expect(badgeText(count)).toBe(text);
  });
});
