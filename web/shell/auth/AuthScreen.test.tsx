import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../core/api-error.ts";
import type { SessionApi } from "../../core/session/ports.ts";
import { makeSession } from "../../core/session/session-fakes.ts";
import { SessionProvider } from "../session/SessionProvider.tsx";
import { AuthScreen } from "./AuthScreen.tsx";
import type { AuthServices } from "./auth-services.ts";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function show(api: Partial<SessionApi> = {}, services: Partial<AuthServices> = {}) {
  const env = makeSession(api);
  env.token.value = null;
  const all: AuthServices = {
    usernameAvailable: async () => ({ available: true }),
    requestPasswordReset: async () => {},
    sendVerificationEmail: async () => {},
    pendingInvite: () => null,
    savedAccounts: () => [],
    ...services,
  };
  render(
    <SessionProvider deps={() => env.deps}>
      <AuthScreen services={all} />
    </SessionProvider>,
  );
  return env;
}

const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
const press = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

describe("AuthScreen", () => {
  it("a wrong password shows the service's verdict in Portuguese and keeps the fields", async () => {
    show({ signIn: () => Promise.reject(new ApiError(401, "INVALID_EMAIL_OR_PASSWORD", "Invalid")) });
    type("E-mail", "ana@exemplo.com");
    type("Senha", "errada123");
    await act(async () => press("Entrar"));
    expect(screen.getByRole("alert").textContent).toBe("E-mail ou senha incorretos.");
    expect((screen.getByPlaceholderText("E-mail") as HTMLInputElement).value).toBe("ana@exemplo.com");
  });

  it("signing in before confirming switches to the confirmation view", async () => {
    show({ signIn: () => Promise.reject(new ApiError(403, "EMAIL_NOT_VERIFIED", "x")) });
    type("E-mail", "ana@exemplo.com");
    type("Senha", "segredo123");
    await act(async () => press("Entrar"));
    expect(screen.getByRole("heading", { name: "Confirme seu e-mail" })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("the user name follows the e-mail until typed in, then never again", () => {
    show();
    press("Criar conta");
    type("E-mail", "Lua.Nova@exemplo.com");
    const field = () => (screen.getByPlaceholderText("nome de usuário") as HTMLInputElement).value;
    expect(field()).toBe("lua.nova");
    type("nome de usuário", "");
    type("E-mail", "outra@exemplo.com");
    expect(field()).toBe("");
  });

  it("asks about the name 400 ms after the last change and drops answers to older names", async () => {
    vi.useFakeTimers();
    const asked: string[] = [];
    const answers: Record<string, { available: boolean; message?: string }> = {
      ana: { available: false, message: "Esse nome já tem dono." },
      anabela: { available: true },
    };
    show({}, { usernameAvailable: async (name) => (asked.push(name), answers[name]) });
    press("Criar conta");
    type("nome de usuário", "an");
    expect(screen.getByText("Precisa de pelo menos 3 caracteres.")).toBeTruthy();
    type("nome de usuário", "ana");
    await act(async () => vi.advanceTimersByTime(400));
    expect(screen.getByText("Esse nome já tem dono.")).toBeTruthy();
    type("nome de usuário", "anabela");
    await act(async () => vi.advanceTimersByTime(399));
    expect(screen.queryByText("Esse nome já tem dono.")).toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(screen.getByText("@anabela está livre.")).toBeTruthy();
    expect(asked).toEqual(["ana", "anabela"]);
  });

  it("creating an account with a used e-mail says so", async () => {
    show({ signUp: () => Promise.reject(new ApiError(422, "USER_ALREADY_EXISTS", "x")) });
    press("Criar conta");
    type("E-mail", "ana@exemplo.com");
    type("Senha", "segredo123");
    await act(async () => press("Criar conta"));
    expect(screen.getByRole("alert").textContent).toBe("Este e-mail já tem uma conta. Tente entrar.");
  });

  it("opens as a guest entry with a pending invite and signs in with the name alone", async () => {
    const signInGuest = vi.fn(async () => {});
    show({ signInGuest }, { pendingInvite: () => "conv1" });
    expect(screen.getByRole("heading", { name: "Entrar na reunião" })).toBeTruthy();
    type("Seu nome", "  Convidada ");
    await act(async () => press("Entrar na reunião"));
    expect(signInGuest).toHaveBeenCalledWith("Convidada", "conv1");
  });
});
