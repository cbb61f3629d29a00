import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { checkUsername, suggestUsername, USERNAME_MAX } from "../../core/names.ts";
import { authErrorMessage, isApiError } from "../../core/session/auth-errors.ts";
import { AppLogo } from "../logo/AppLogo.tsx";
import { useSession } from "../session/SessionProvider.tsx";
import { defaultAuthServices, type AuthServices } from "./auth-services.ts";
import { SavedAccounts } from "./SavedAccounts.tsx";
import { ignoreFailure } from "../../core/failures.ts";

export type AuthMode = "entrar" | "criar" | "convidado" | "esqueci" | "confirmar";

const AVAILABILITY_DELAY_MS = 400;
const GUEST_NAME_MAX = 40;

interface Availability {
  name: string;
  available: boolean;
  message: string;
}

/** The signed-out screen: sign in, create an account, enter a meeting by name, reset a password, confirm e-mail. */
export function AuthScreen({ services = defaultAuthServices }: { services?: AuthServices }) {
  const session = useSession();
  const [mode, setModeRaw] = useState<AuthMode>(() => (services.pendingInvite() ? "convidado" : "entrar"));
  const [guestName, setGuestName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [typedUsername, setTypedUsername] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [linkSent, setLinkSent] = useState(false);
  const [resent, setResent] = useState(false);
  const [availability, setAvailability] = useState<Availability | null>(null);

  const username = (typedUsername ?? suggestUsername(email)).trim();
  const usernameCheck = checkUsername(username);
  const known = availability?.name === username ? availability : null;

  useEffect(() => {
    if (mode !== "criar" || !usernameCheck.ok) return;
    // A later change of the name drops the answer to an earlier one.
    let stale = false;
    const timer = setTimeout(() => {
      services
        .usernameAvailable(username)
        .then((answer) => {
          if (stale) return;
          setAvailability({
            name: username,
            available: answer.available,
            message: answer.message ?? "Esse nome de usuário já está em uso.",
          });
        })
        .catch(ignoreFailure("the hint is only a hint: signing up answers for the name"));
    }, AVAILABILITY_DELAY_MS);
    return () => {
      stale = true;
      clearTimeout(timer);
    };
  }, [mode, username, usernameCheck.ok, services]);

  const setMode = (next: AuthMode) => {
    setModeRaw(next);
    setError(null);
    setLinkSent(false);
    setResent(false);
  };

  const canSubmit =
    !busy &&
    (mode === "convidado"
      ? guestName.trim() !== ""
      : email.trim() !== "" &&
        (mode === "esqueci"
          ? !linkSent
          : password.trim() !== "" &&
            (mode !== "criar" || (usernameCheck.ok && known?.available !== false))));

  async function run(action: () => Promise<void>) {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch (failure) {
      if (isApiError(failure) && failure.code === "EMAIL_NOT_VERIFIED") setMode("confirmar");
      else setError(authErrorMessage(failure));
    } finally {
      setBusy(false);
    }
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    if (!canSubmit) return;
    void run(async () => {
      if (mode === "convidado") {
        const code = services.pendingInvite();
        if (!code) {
          setError("Este link de reunião não vale mais. Peça outro.");
          return;
        }
        await session.loginAsGuest(guestName.trim(), code);
      } else if (mode === "esqueci") {
        await services.requestPasswordReset(email.trim());
        setLinkSent(true);
      } else if (mode === "criar") {
        await session.register(username, email.trim(), password);
        setMode("confirmar");
      } else {
        await session.login(email.trim(), password);
      }
    });
  }

  function resend() {
    void run(async () => {
      await services.sendVerificationEmail(email.trim());
      setResent(true);
    });
  }

  const pendingInvite = services.pendingInvite();
  const link = (label: string, to: AuthMode) => (
    <button type="button" className="font-medium text-accent hover:underline" onClick={() => setMode(to)}>
      {label}
    </button>
  );
  const footer = (lead: string, label: string, to: AuthMode, extra?: ReactNode) => (
    <p className="mt-5 text-center text-sm text-text-2">
      {lead} {link(label, to)}
      {extra}
    </p>
  );
  const input =
    "w-full rounded-[var(--radius-md)] border border-line bg-surface-2 px-3 py-2 text-text-1 outline-none placeholder:text-text-3 focus:border-accent";
  const primary =
    "m2-press m2-primary h-10 w-full rounded-full bg-accent px-4 font-semibold text-white disabled:cursor-not-allowed disabled:opacity-50";
  const errorLine = error && (
    <p role="alert" className="text-sm text-danger-soft">
      {error}
    </p>
  );

  let body: ReactNode;
  if (mode === "confirmar") {
    body = (
      <div className="flex flex-col gap-3">
        <h2 className="text-lg font-semibold">Confirme seu e-mail</h2>
        <p className="text-sm text-text-2">
          Mandamos um link pra {email.trim()}. Ele vale 1 hora — se não aparecer, olhe também o spam.
        </p>
        <p className="text-sm text-text-3">
          Se esse e-mail já tinha conta, nada chega: entre com a senha de sempre ou use “Esqueci minha senha”.
        </p>
        <button type="button" className={primary} onClick={() => setMode("entrar")}>
          Já confirmei, entrar
        </button>
        <button
          type="button"
          className="m2-press h-10 w-full rounded-full bg-surface-2 px-4 font-semibold text-text-1 hover:bg-surface-3 disabled:opacity-50"
          disabled={busy || resent}
          onClick={resend}
        >
          {busy ? "Enviando…" : resent ? "Link reenviado" : "Reenviar e-mail"}
        </button>
        {errorLine}
        {footer("Errou o e-mail?", "Criar a conta de novo", "criar")}
      </div>
    );
  } else {
    const label =
      mode === "convidado"
        ? busy
          ? "Entrando…"
          : "Entrar na reunião"
        : busy
          ? "Aguarde…"
          : mode === "criar"
            ? "Criar conta"
            : mode === "esqueci"
              ? linkSent
                ? "Link enviado"
                : "Enviar link"
              : "Entrar";
    body = (
      <form className="flex flex-col gap-3" onSubmit={submit} noValidate>
        {mode === "convidado" ? (
          <>
            <h2 className="text-lg font-semibold">Entrar na reunião</h2>
            <p className="text-sm text-text-2">
              Diga como quer ser chamado. Sem cadastro: depois é só apertar “Entrar na sala”.
            </p>
            <input
              className={input}
              placeholder="Seu nome"
              maxLength={GUEST_NAME_MAX}
              autoFocus
              value={guestName}
              onChange={(e) => setGuestName(e.target.value)}
            />
          </>
        ) : (
          <>
            <input
              className={input}
              type="email"
              placeholder="E-mail"
              autoComplete="email"
              value={email}
              onChange={(e) => setEmail(e.target.value)}
            />
            {mode === "criar" && (
              <div className="flex flex-col gap-1">
                <div className="flex items-center rounded-[var(--radius-md)] border border-line bg-surface-2 focus-within:border-accent">
                  <span className="pl-3 text-text-3">@</span>
                  <input
                    className="w-full bg-transparent px-1 py-2 text-text-1 outline-none placeholder:text-text-3"
                    placeholder="nome de usuário"
                    maxLength={USERNAME_MAX}
                    autoCapitalize="none"
                    autoCorrect="off"
                    spellCheck={false}
                    value={typedUsername ?? suggestUsername(email)}
                    onChange={(e) => setTypedUsername(e.target.value)}
                  />
                </div>
                {username !== "" &&
                  (!usernameCheck.ok ? (
                    <p className="text-sm text-danger-soft">{usernameCheck.message}</p>
                  ) : known?.available ? (
                    <p className="text-sm text-text-2">@{username} está livre.</p>
                  ) : known ? (
                    <p className="text-sm text-danger-soft">{known.message}</p>
                  ) : null)}
                <p className="text-xs text-text-3">
                  É por ele que te acham e te marcam — dá pra trocar depois nas configurações, e o nome que
                  aparece na tela é separado. Depois de criar, confirme o e-mail pelo link que a gente manda e
                  já dá pra entrar.
                </p>
              </div>
            )}
            {mode !== "esqueci" && (
              <input
                className={input}
                type="password"
                placeholder="Senha"
                autoComplete={mode === "criar" ? "new-password" : "current-password"}
                value={password}
                onChange={(e) => setPassword(e.target.value)}
              />
            )}
            {mode === "esqueci" && (
              <p className="text-sm text-text-2">
                {linkSent
                  ? "Se esse e-mail tiver conta aqui, o link acabou de sair. Ele vale 1 hora — olhe também o spam."
                  : "Mandamos um link pra você escolher uma senha nova. Ele vale 1 hora."}
              </p>
            )}
          </>
        )}
        {errorLine}
        <button type="submit" className={primary} disabled={!canSubmit}>
          {label}
        </button>
        {mode === "entrar" && (
          <>
            <button
              type="button"
              className="self-start text-sm text-accent hover:underline"
              onClick={() => setMode("esqueci")}
            >
              Esqueci minha senha
            </button>
            <SavedAccounts accounts={services.savedAccounts()} onChoose={session.switchAccount} />
            {footer(
              "Novo por aqui?",
              "Criar conta",
              "criar",
              pendingInvite && (
                <>
                  {" · "}
                  {link("Entrar só com um nome", "convidado")}
                </>
              ),
            )}
          </>
        )}
        {mode === "esqueci" && footer("Lembrou a senha?", "Entrar", "entrar")}
        {(mode === "criar" || mode === "convidado") && footer("Já tem conta?", "Entrar", "entrar")}
      </form>
    );
  }

  return (
    // No background of its own: the card floats on the app's backdrop.
    <main className="flex min-h-0 flex-1 items-center justify-center overflow-y-auto p-4 text-text-1">
      <section className="m2-card">
        <header className="mb-5 flex flex-col items-center gap-2 text-center">
          <AppLogo size={72} />
          <h1 className="text-2xl font-semibold">Murvela</h1>
          <p className="text-sm text-text-2">Voz em primeiro lugar. Sem ruído.</p>
        </header>
        {body}
      </section>
    </main>
  );
}
