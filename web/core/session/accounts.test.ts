import { describe, expect, it } from "vitest";
import { ApiError } from "../api-error.ts";
import { AccountBook } from "./accounts.ts";
import { authErrorMessage } from "./auth-errors.ts";
import { ana, bia, MemorySlot, MemoryToken } from "./session-fakes.ts";

function book(text: string | null = null, token: string | null = null) {
  let clock = 0;
  const slot = new MemorySlot(text);
  const current = new MemoryToken(token);
  return { accounts: new AccountBook(slot, current, () => ++clock), slot, current };
}

describe("saved accounts", () => {
  it.each([
    ["nothing stored", null],
    ["not JSON", "{{"],
    ["not a list", '{"userId":"x"}'],
  ])("%s gives an empty list", (_why, text) => {
    expect(book(text).accounts.load()).toEqual([]);
  });

  it("keeps every entry with a user id and a token, however thin, and fills it at the next sign-in", () => {
    const text = JSON.stringify([
      { userId: "a", token: "" },
      { token: "t" },
      { userId: "b", name: "B", username: null, image: null, token: "t", at: 1 },
      { userId: ana.id, token: "t-ana", name: 7 },
    ]);
    const { accounts } = book(text, "t-ana");
    expect(accounts.load().map((a) => [a.userId, a.name, a.username, a.image, a.at])).toEqual([
      ["b", "B", null, null, 1],
      [ana.id, "", null, null, 0],
    ]);
    expect(accounts.current()?.userId).toBe(ana.id);
    accounts.remember(ana, "t-ana");
    expect(accounts.current()).toMatchObject({ name: "Ana", username: "ana", token: "t-ana" });
  });

  it("holds one entry per user, newest first, and finds the current one by token", () => {
    const { accounts } = book(null, "t2");
    accounts.remember(ana, "t1");
    accounts.remember(bia, "t2");
    accounts.remember({ ...ana, name: "Ana Nova" }, "t3");
    expect(accounts.list().map((a) => [a.name, a.token])).toEqual([
      ["Ana Nova", "t3"],
      ["Bia", "t2"],
    ]);
    expect(accounts.current()?.userId).toBe(bia.id);
    accounts.remember(bia, null);
    expect(accounts.list()).toHaveLength(2);
  });

  it("switching keeps the signed-in account and makes the chosen token current", () => {
    const { accounts, current } = book(null, "t1");
    accounts.remember(bia, "t2");
    accounts.switchTo(ana, accounts.list()[0]);
    expect(current.value).toBe("t2");
    expect(
      accounts
        .list()
        .map((a) => a.userId)
        .sort(),
    ).toEqual([ana.id, bia.id]);
    accounts.addAnother(bia);
    expect(current.value).toBeNull();
  });
});

describe("authErrorMessage", () => {
  it.each([
    [new ApiError(422, "USER_ALREADY_EXISTS", "x"), "Este e-mail já tem uma conta. Tente entrar."],
    [new ApiError(401, "INVALID_EMAIL_OR_PASSWORD", "x"), "E-mail ou senha incorretos."],
    [new ApiError(0, "network", "x"), "Servidor fora do ar. Tente de novo em instantes."],
    [new ApiError(400, "OTHER", "Mensagem do serviço."), "Mensagem do serviço."],
    [new ApiError(400, "OTHER", ""), "Algo deu errado. Tente de novo."],
    [new ApiError(400, "toString", ""), "Algo deu errado. Tente de novo."],
    [new Error("boom"), "Algo deu errado. Tente de novo."],
  ])("%s", (error, text) => {
    expect(authErrorMessage(error)).toBe(text);
  });
});
