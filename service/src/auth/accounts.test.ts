import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Access, Bootstrap, UsernameAvailability } from "../schemas.ts";
import { TestService } from "../testing/harness.ts";

let service: TestService;
beforeEach(async () => {
  service = await TestService.start();
});
afterEach(() => service.close());

const code = TestService.codeOf;
const signUp = (body: Record<string, unknown>) =>
  service.request("POST", "/api/auth/sign-up/email", { body });
const signIn = (email: string, password: string) =>
  service.request("POST", "/api/auth/sign-in/email", {
    body: { email, password },
  });

describe("sign-up, verification and sign-in", () => {
  it("gives no token until the mailed link is opened, then signs in with the token in set-auth-token", async () => {
    const email = "ana@exemplo.com.br";
    const created = await signUp({
      name: "ana",
      email: " Ana@Exemplo.com.br ",
      password: "senha-boa-123",
    });
    expect(created.status).toBe(200);
    expect(created.headers.get("set-auth-token")).toBeNull();

    expect(code(await signIn(email, "senha-boa-123"))).toBe("EMAIL_NOT_VERIFIED");

    const [mail] = await service.outbox(email);
    expect(mail?.purpose).toBe("verify");
    expect(mail?.body).toContain(mail!.link);
    const opened = await fetch(mail!.link);
    expect(opened.status).toBe(200);
    expect(await opened.text()).toContain("E-mail confirmado");
    expect((await fetch(mail!.link)).status).toBe(400);

    const reply = await signIn(email, "senha-boa-123");
    const token = reply.headers.get("set-auth-token");
    expect(token).toBeTruthy();
    expect(JSON.stringify(reply.json)).not.toContain(token!);

    const access = Access.parse((await service.request("GET", "/me/access", { token: token! })).json);
    expect(access.user).toMatchObject({ name: "ana", username: "ana" });
    const bootstrap = Bootstrap.parse((await service.request("GET", "/bootstrap", { token: token! })).json);
    expect(bootstrap).toMatchObject({ servers: [], dms: [] });
    const session = await service.request("GET", "/api/auth/get-session", {
      token: token!,
    });
    expect((session.json as { user: { email: string } }).user.email).toBe(email);
  });

  it("answers the codes the sign-in screens turn into their texts", async () => {
    await service.register("bia", "senha-boa-123");
    const cases: [string, () => ReturnType<typeof signUp>, string][] = [
      [
        "e-mail in use",
        () =>
          signUp({
            name: "outra",
            email: "bia@exemplo.com.br",
            password: "senha-boa-123",
          }),
        "USER_ALREADY_EXISTS_USE_ANOTHER_EMAIL",
      ],
      [
        "user name in use",
        () =>
          signUp({
            name: "bia",
            email: "b2@exemplo.com.br",
            password: "senha-boa-123",
          }),
        "USERNAME_TAKEN",
      ],
      [
        "bad user name",
        () =>
          signUp({
            name: "Bia",
            email: "b3@exemplo.com.br",
            password: "senha-boa-123",
          }),
        "INVALID_USERNAME",
      ],
      [
        "short password",
        () =>
          signUp({
            name: "bia3",
            email: "b3@exemplo.com.br",
            password: "1234567",
          }),
        "PASSWORD_TOO_SHORT",
      ],
      [
        "bad e-mail",
        () =>
          signUp({
            name: "bia4",
            email: "sem-arroba",
            password: "senha-boa-123",
          }),
        "INVALID_EMAIL",
      ],
      ["missing field", () => signUp({ name: "bia5", email: "b5@exemplo.com.br" }), "invalid_request"],
      ["wrong password", () => signIn("bia@exemplo.com.br", "senha-errada"), "INVALID_EMAIL_OR_PASSWORD"],
      [
        "unknown e-mail",
        () => signIn("ninguem@exemplo.com.br", "senha-boa-123"),
        "INVALID_EMAIL_OR_PASSWORD",
      ],
    ];
    for (const [name, run, expected] of cases) expect(code(await run()), name).toBe(expected);
    // Two sign-ups racing for one address: one account, and a clear refusal for the other.
    const twins = await Promise.all(
      ["gemeo1", "gemeo2"].map((name) =>
        signUp({ name, email: "gemeos@exemplo.com.br", password: "senha-boa-123" }),
      ),
    );
    expect(twins.map(code).sort()).toEqual(["USER_ALREADY_EXISTS_USE_ANOTHER_EMAIL", "ok"]);
    const bad = await signIn("bia@exemplo.com.br", "senha-errada");
    expect(bad.json).toEqual({
      error: {
        code: "INVALID_EMAIL_OR_PASSWORD",
        message: "E-mail ou senha incorretos.",
      },
    });
  });

  it("resends the verification link only to an address still unconfirmed, with the same answer either way", async () => {
    await signUp({
      name: "caio",
      email: "caio@exemplo.com.br",
      password: "senha-boa-123",
    });
    await service.register("duda");
    for (const email of ["caio@exemplo.com.br", "duda@exemplo.com.br", "ninguem@exemplo.com.br"]) {
      const reply = await service.request("POST", "/api/auth/send-verification-email", { body: { email } });
      expect(reply.status).toBe(200);
    }
    expect((await service.outbox("caio@exemplo.com.br")).length).toBe(2);
    expect((await service.outbox("duda@exemplo.com.br")).length).toBe(1);
    // A new link replaces the older one.
    const [first, second] = await service.outbox("caio@exemplo.com.br");
    expect((await fetch(first!.link)).status).toBe(400);
    expect((await fetch(second!.link)).status).toBe(200);
  });

  it("tells the sign-up screen whether a user name is free", async () => {
    await service.register("edu");
    const cases: [string, boolean, string | undefined][] = [
      ["edu", false, "ocupado"],
      ["livre", true, undefined],
      ["a..b", false, "repetido"],
      ["", false, "vazio"],
    ];
    for (const [name, available, reason] of cases) {
      const reply = await service.request("GET", `/username/available?u=${encodeURIComponent(name)}`);
      expect(UsernameAvailability.parse(reply.json), name).toMatchObject(
        reason ? { available, reason } : { available },
      );
    }
  });
});

describe("tokens and passwords", () => {
  it("keeps no password or token in the clear and writes neither to the log", async () => {
    const { token } = await service.register("fabi", "segredo-da-fabi");
    const db = service.running.db;
    const dump = JSON.stringify([
      db.prepare("SELECT * FROM users").all(),
      db.prepare("SELECT * FROM sessions").all(),
      db.prepare("SELECT * FROM email_tokens").all(),
    ]);
    expect(dump).not.toContain("segredo-da-fabi");
    expect(dump).not.toContain(token);
    expect(dump).toMatch(/scrypt\$16384\$8\$1\$/);
    expect(service.logs.join("\n")).not.toMatch(/segredo-da-fabi|token=/);
  });

  it("signs out by revoking only that token, on HTTP and at the gateway", async () => {
    const { token, email } = await service.register("gabi");
    const other = await service.signIn(email, "senha-boa-123");
    const socket = await service.connect(token);

    expect((await service.request("POST", "/api/auth/sign-out", { token, body: {} })).status).toBe(200);
    expect((await socket.closed).code).toBe(4001);
    expect((await service.request("GET", "/bootstrap", { token })).status).toBe(401);
    expect((await service.request("GET", "/bootstrap", { token: other.token })).status).toBe(200);

    const again = new (await import("../testing/harness.ts")).TestSocket(
      `ws://127.0.0.1:${service.running.port}/gateway`,
    );
    await again.opened;
    again.sendFrame({ t: "hello", d: { token } });
    expect(await again.next("error")).toMatchObject({ code: "unauthorized" });
    expect((await again.closed).code).toBe(4001);
  });

  it("changes the password, signing out the other sessions only when asked", async () => {
    const { token, email } = await service.register("hugo");
    const second = await service.signIn(email, "senha-boa-123");
    const third = await service.signIn(email, "senha-boa-123");
    const change = (body: Record<string, unknown>) =>
      service.request("POST", "/api/auth/change-password", { token, body });

    expect(
      code(
        await change({
          currentPassword: "errada-errada",
          newPassword: "nova-senha-1",
          revokeOtherSessions: false,
        }),
      ),
    ).toBe("INVALID_PASSWORD");
    expect(
      code(
        await change({
          currentPassword: "senha-boa-123",
          newPassword: "curta",
          revokeOtherSessions: false,
        }),
      ),
    ).toBe("PASSWORD_TOO_SHORT");
    expect(
      code(
        await change({
          currentPassword: "senha-boa-123",
          newPassword: "nova-senha-1",
          revokeOtherSessions: false,
        }),
      ),
    ).toBe("ok");
    expect((await service.request("GET", "/bootstrap", { token: second.token })).status).toBe(200);
    expect(
      code(
        await change({
          currentPassword: "nova-senha-1",
          newPassword: "nova-senha-2",
          revokeOtherSessions: true,
        }),
      ),
    ).toBe("ok");
    expect((await service.request("GET", "/bootstrap", { token: third.token })).status).toBe(401);
    expect((await service.request("GET", "/bootstrap", { token })).status).toBe(200);
    expect(code(await signIn(email, "senha-boa-123"))).toBe("INVALID_EMAIL_OR_PASSWORD");
    expect(code(await signIn(email, "nova-senha-2"))).toBe("ok");
  });

  it("resets a forgotten password through a one-time mailed link and signs every session out", async () => {
    const { token, email } = await service.register("iara");
    const ask = (to: string) =>
      service.request("POST", "/api/auth/request-password-reset", {
        body: { email: to },
      });
    expect((await ask("ninguem@exemplo.com.br")).status).toBe(200);
    expect(await service.outbox("ninguem@exemplo.com.br")).toEqual([]);
    expect((await ask(email)).status).toBe(200);

    const mail = (await service.outbox(email)).find((m) => m.purpose === "reset")!;
    const form = await fetch(mail.link);
    expect(await form.text()).toContain('name="newPassword"');
    const secret = new URL(mail.link).searchParams.get("token")!;
    const reset = (newPassword: string) =>
      service.request("POST", "/api/auth/reset-password", {
        body: { token: secret, newPassword },
      });

    expect(code(await reset("curta"))).toBe("PASSWORD_TOO_SHORT");
    expect(code(await reset("recomeco-123"))).toBe("ok");
    expect(code(await reset("de-novo-123"))).toBe("INVALID_TOKEN");
    expect((await service.request("GET", "/bootstrap", { token })).status).toBe(401);
    expect(code(await signIn(email, "recomeco-123"))).toBe("ok");
  });
});

describe("guest entry", () => {
  it("lets a guest into the invited server by name alone and tells its members", async () => {
    const owner = await service.register("joana");
    const { inviteCode, serverId } = await service.seedServer("joana", []);
    const socket = await service.connect(owner.token);
    const guest = (body: Record<string, unknown>) =>
      service.request("POST", "/api/auth/sign-in/guest", { body });

    expect(code(await guest({ name: "Visita", code: "nao-existe" }))).toBe("invalid_invite");
    expect(code(await guest({ name: "<b>", code: inviteCode }))).toBe("INVALID_NAME");
    const reply = await guest({ name: "  Visita  ", code: inviteCode });
    const token = reply.headers.get("set-auth-token")!;
    expect(token).toBeTruthy();

    const joined = await socket.next("server:member_joined");
    expect(joined).toMatchObject({
      serverId,
      member: { name: "Visita", username: null },
    });
    const bootstrap = Bootstrap.parse((await service.request("GET", "/bootstrap", { token })).json);
    expect(bootstrap.servers.map((s) => s.id)).toEqual([serverId]);
    expect(socket.invalid).toEqual([]);
  });
});
