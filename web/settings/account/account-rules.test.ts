import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UsernameAvailability } from "../../core/records.ts";
import { createUsernameWatch, passwordFailureText, passwordProblem, photoPlan } from "./account-rules.ts";

const MB = 1024 * 1024;

describe("photo and password rules", () => {
  it.each([
    [
      { type: "image/gif", size: 6 * MB },
      { kind: "refuse", message: "GIF grande demais (máx. 5 MB)." },
    ],
    [{ type: "image/gif", size: 5 * MB }, { kind: "upload" }],
    [{ type: "image/png", size: 6 * MB }, { kind: "crop" }],
    [{ type: "image/webp", size: 10 }, { kind: "crop" }],
  ])("%o → %o", (file, plan) => {
    expect(photoPlan(file)).toEqual(plan);
  });

  it.each([
    ["1234567", "1234567", "A nova senha precisa de 8+ caracteres."],
    ["12345678", "12345679", "A confirmação não bate."],
    ["12345678", "12345678", null],
  ])("new %j, confirmed %j → %j", (next, confirm, problem) => {
    expect(passwordProblem(next, confirm)).toBe(problem);
  });

  it.each([
    ["Invalid password", "Senha atual incorreta."],
    ["INCORRECT", "Senha atual incorreta."],
    ["Muitas tentativas.", "Muitas tentativas."],
    ["", "Não deu certo."],
  ])("refusal %j reads %j", (message, text) => {
    expect(passwordFailureText(message)).toBe(text);
  });
});

describe("user-name availability", () => {
  let shown: (UsernameAvailability | null)[];
  let asked: string[];
  let answers: Map<string, (a: UsernameAvailability) => void>;
  const ask = (name: string) => {
    asked.push(name);
    return new Promise<UsernameAvailability>((resolve) => answers.set(name, resolve));
  };
  const last = () => shown.at(-1);

  beforeEach(() => {
    vi.useFakeTimers();
    shown = [];
    asked = [];
    answers = new Map();
  });
  afterEach(() => vi.useRealTimers());

  it("shows a rule failure at once without asking, and nothing for the own name", () => {
    const watch = createUsernameWatch(ask, (a) => void shown.push(a));
    watch.edit("Ana", "ana");
    expect(last()).toMatchObject({ available: false, reason: "caractere" });
    watch.edit(" ana ", "ana");
    expect(last()).toBeNull();
    vi.advanceTimersByTime(1000);
    expect(asked).toEqual([]);
  });

  it("asks 400 ms after the last edit and drops an answer to an older text", async () => {
    const watch = createUsernameWatch(ask, (a) => void shown.push(a));
    watch.edit("gatinho", null);
    vi.advanceTimersByTime(399);
    watch.edit("gatinha", null);
    vi.advanceTimersByTime(399);
    expect(asked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(asked).toEqual(["gatinha"]);
    watch.edit("gatinhas", null);
    answers.get("gatinha")!({ available: true });
    await vi.advanceTimersByTimeAsync(400);
    expect(shown.filter((a) => a !== null)).toEqual([]);
    answers.get("gatinhas")!({ available: false, message: "Esse nome já tem dono." });
    await vi.advanceTimersByTimeAsync(0);
    expect(last()).toEqual({ available: false, message: "Esse nome já tem dono." });
  });
});
