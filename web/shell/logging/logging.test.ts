import { describe, expect, it, vi } from "vitest";
import { createLogging, LOG_RING_SIZE } from "./logging.ts";
import { redactLogText } from "./redact.ts";

const T = new Date("2026-03-01T12:00:00.000Z");

function fakeConsole() {
  const out: [string, unknown[]][] = [];
  const make =
    (name: string) =>
    (...args: unknown[]) =>
      out.push([name, args]);
  const c = {
    log: make("log"),
    info: make("info"),
    warn: make("warn"),
    error: make("error"),
    debug: make("debug"),
  } as unknown as Console;
  return { console: c, out };
}

function setup(
  options: {
    writeLog?: (level: string, scope: string, text: string) => void;
    recent?: () => Promise<string>;
  } = {},
) {
  const forwarded: [string, string, string][] = [];
  const platform = {
    isDesktop: true,
    writeLog:
      options.writeLog ??
      ((level: string, scope: string, text: string) => void forwarded.push([level, scope, text])),
    readRecentLogs: options.recent ?? (async () => ""),
    revealLogDir: vi.fn(async () => {}),
  };
  const { console, out } = fakeConsole();
  const target = new EventTarget();
  const logging = createLogging({
    platform,
    console,
    target: target as unknown as Window,
    now: () => T,
    navigator: { userAgent: "UA/1", language: "pt-BR" },
  });
  return { logging, forwarded, console, out, target, platform };
}

describe("log lines", () => {
  it("keeps the newest 2,000 lines", () => {
    const { logging } = setup();
    for (let i = 1; i <= LOG_RING_SIZE + 1; i++) logging.logger.info("app", `linha ${i}`);
    const lines = logging.logLines();
    expect(lines).toHaveLength(2000);
    expect(lines[0]).toBe("2026-03-01T12:00:00.000Z [INFO] app: linha 2");
    expect(lines.at(-1)).toBe("2026-03-01T12:00:00.000Z [INFO] app: linha 2001");
  });

  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;
  it.each([
    { name: "no user, no context", user: null, context: undefined, want: "" },
    { name: "user only", user: "u1", context: undefined, want: ' {"uid":"u1"}' },
    {
      name: "context's uid wins",
      user: "u1",
      context: { uid: "other", n: 1 },
      want: ' {"uid":"other","n":1}',
    },
    { name: "empty context", user: null, context: {}, want: "" },
    { name: "cyclic context", user: "u1", context: { cyclic }, want: " {campos-nao-serializaveis}" },
  ])("context: $name", ({ user, context, want }) => {
    const { logging, out, forwarded } = setup();
    logging.setLogUser(user);
    logging.logger.warn("voice", "msg", context);
    expect(logging.logLines()).toEqual([`2026-03-01T12:00:00.000Z [WARN] voice: msg${want}`]);
    expect(out).toEqual([["warn", [`[voice] msg${want}`]]]);
    expect(forwarded).toEqual([["warn", "voice", `msg${want}`]]);
  });

  it("scoped loggers write their scope, and an unformattable time is empty", () => {
    const { logging } = setup();
    logging.createLogger("keybinds").debug("x");
    expect(logging.logLines()).toEqual(["2026-03-01T12:00:00.000Z [DEBUG] keybinds: x"]);
    const broken = createLogging({
      platform: {
        isDesktop: false,
        writeLog: () => {},
        readRecentLogs: async () => "",
        revealLogDir: async () => {},
      },
      console: fakeConsole().console,
      now: () => new Date(NaN),
    });
    broken.logger.error("app", "y");
    expect(broken.logLines()).toEqual([" [ERROR] app: y"]);
  });

  it("a native log that throws stays out of the log", () => {
    const writeLog = vi.fn(() => {
      throw new Error("sem shell");
    });
    const { logging, console } = setup({ writeLog });
    logging.initLogging({ appVersion: "1" });
    logging.logger.error("app", "a");
    console.error("b");
    expect(writeLog).toHaveBeenCalledTimes(3);
    expect(logging.logLines()).toHaveLength(3);
  });
});

describe("console capture", () => {
  it("records other code's console output; only warnings and errors reach the native log", () => {
    const { logging, console, out, forwarded } = setup();
    logging.initLogging({ appVersion: "0.1.172" });
    forwarded.length = 0;
    out.length = 0;
    console.warn("atenção", { a: 1 });
    console.log("atenção", { a: 1 });
    console.error(new TypeError("quebrou"), 3, undefined);
    console.debug("d");
    expect(logging.logLines().slice(1)).toEqual([
      '2026-03-01T12:00:00.000Z [WARN] console: atenção {"a":1}',
      '2026-03-01T12:00:00.000Z [INFO] console: atenção {"a":1}',
      "2026-03-01T12:00:00.000Z [ERROR] console: TypeError: quebrou 3 undefined",
      "2026-03-01T12:00:00.000Z [DEBUG] console: d",
    ]);
    expect(forwarded).toEqual([
      ["warn", "console", 'atenção {"a":1}'],
      ["error", "console", "TypeError: quebrou 3 undefined"],
    ]);
    // The built-in output still happens, once per call.
    expect(out.map(([name]) => name)).toEqual(["warn", "log", "error", "debug"]);
  });

  it("redacts what it forwards to the native log", () => {
    const { logging, console, forwarded } = setup();
    logging.initLogging({ appVersion: "1" });
    console.error("Authorization: Bearer abc.def-1 de ana@exemplo.com.br");
    expect(forwarded.at(-1)).toEqual(["error", "console", "Authorization: Bearer [redacted] de [email]"]);
    expect(logging.logLines().at(-1)).toContain("ana@exemplo.com.br");
  });

  it("a second start changes nothing", () => {
    const { logging, console, out } = setup();
    logging.initLogging({ appVersion: "1" });
    logging.initLogging({ appVersion: "2" });
    out.length = 0;
    console.info("x");
    expect(out).toHaveLength(1);
    expect(logging.logLines().filter((l) => l.includes("app: boot"))).toEqual([
      '2026-03-01T12:00:00.000Z [INFO] app: boot {"version":"1","ua":"UA/1","lang":"pt-BR","desktop":true}',
    ]);
  });

  it("records page-wide errors and unhandled rejections", () => {
    const { logging, target } = setup();
    logging.initLogging({ appVersion: "1" });
    const error = new Error("falhou");
    error.stack = "Error: falhou\n at x";
    target.dispatchEvent(
      Object.assign(new Event("error"), {
        error,
        message: "Uncaught",
        filename: "/a.js",
        lineno: 3,
        colno: 7,
      }),
    );
    target.dispatchEvent(Object.assign(new Event("error"), { error: null, message: "" }));
    target.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason: "falhou" }));
    target.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason: error }));
    expect(logging.logLines().slice(1)).toEqual([
      `2026-03-01T12:00:00.000Z [ERROR] window: falhou {"src":"/a.js","line":3,"col":7,"stack":"Error: falhou\\n at x"}`,
      "2026-03-01T12:00:00.000Z [ERROR] window: erro {}",
      `2026-03-01T12:00:00.000Z [ERROR] window: unhandledrejection {"reason":"\\"falhou\\""}`,
      `2026-03-01T12:00:00.000Z [ERROR] window: unhandledrejection {"reason":"Error: falhou","stack":"Error: falhou\\n at x"}`,
    ]);
  });
});

describe("export", () => {
  it.each([
    ["Bearer   abc.DEF_12-x fim", "Bearer [redacted] fim"],
    ["token eyJabcdefghij.k", "token [jwt]"],
    ["token eyJabcdefghi", "token eyJabcdefghi"],
    ["de ana.b+x@mail-1.exemplo.com para", "de [email] para"],
    ["a@b.c", "a@b.c"],
    ["Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.e30.x", "Authorization: Bearer [redacted]"],
  ])("redacts %j", (text, want) => {
    expect(redactLogText(text)).toBe(want);
  });

  it("uses the ring in a browser, with the header, redacted", async () => {
    const { logging } = setup();
    logging.setLogUser("u9");
    logging.initLogging({ appVersion: "0.1.172" });
    logging.logger.info("app", "login de ana@exemplo.com");
    const text = await logging.buildLogExport();
    expect(text).toBe(
      [
        "=== Murvela logs ===",
        "versão: 0.1.172",
        "usuário: u9",
        "quando: 2026-03-01T12:00:00.000Z",
        "ua: UA/1",
        "====================",
        '2026-03-01T12:00:00.000Z [INFO] app: boot {"uid":"u9","version":"0.1.172","ua":"UA/1","lang":"pt-BR","desktop":true}',
        '2026-03-01T12:00:00.000Z [INFO] app: login de [email] {"uid":"u9"}',
      ].join("\n"),
    );
  });

  it("prefers the native log's tail and falls back to the ring when it fails or is empty", async () => {
    const tail = setup({ recent: async () => "[2026-03-01][12:00:00][INFO][murvela] nativo" });
    expect(await tail.logging.buildLogExport(10)).toMatch(
      /=\n\[2026-03-01\]\[12:00:00\]\[INFO\]\[murvela\] nativo$/,
    );
    const failing = setup({ recent: () => Promise.reject("sem log") });
    failing.logging.logger.info("app", "anel");
    const text = await failing.logging.buildLogExport();
    expect(text).toMatch(/usuário: \?\n.*\nua: UA\/1\n=+\n.* app: anel$/);
    expect(text).toContain("versão: ?");
  });

  it("reveals the log folder through the bridge", async () => {
    const { logging, platform } = setup();
    await logging.revealLogFolder();
    expect(platform.revealLogDir).toHaveBeenCalledOnce();
  });
});
