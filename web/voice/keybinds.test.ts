import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  registerKeybinds,
  NO_MOUSE_HOOK,
  REFUSED_SHORTCUT,
  REFUSED_SHORTCUT_MAC,
} from "./keybind-registration.ts";
import {
  keyBindFromEvent,
  keyBindMatches,
  loadKeybinds,
  mouseBindFromEvent,
  saveKeybinds,
  type KeyBind,
  type KeybindAction,
} from "./keybinds.ts";

const key = (
  key: string,
  code: string,
  mods: { ctrl?: boolean; alt?: boolean; shift?: boolean; meta?: boolean } = {},
) => ({
  key,
  code,
  ctrlKey: mods.ctrl ?? false,
  altKey: mods.alt ?? false,
  shiftKey: mods.shift ?? false,
  metaKey: mods.meta ?? false,
});

beforeEach(() => localStorage.clear());

describe("recording a binding", () => {
  it.each([
    [
      "Ctrl+Shift+M",
      key("M", "KeyM", { ctrl: true, shift: true }),
      "CommandOrControl+Shift+KeyM",
      "Ctrl + Shift + M",
    ],
    ["Alt+F13", key("F13", "F13", { alt: true }), "Alt+F13", "Alt + F13"],
    ["a national letter off the code list", key("ł", "IntlBackslash"), "Ł", "Ł"],
    ["the ABNT2 slash key", key("/", "IntlRo"), "/", "/"],
    ["ç on the Semicolon key", key("ç", "Semicolon"), "Semicolon", "Ç"],
    ["Numpad 5", key("5", "Numpad5"), "Numpad5", "Numpad5"],
    ["the space bar", key(" ", "Space", { ctrl: true }), "CommandOrControl+Space", "Ctrl + Space"],
    ["a dead key", key("Dead", "BracketLeft"), "BracketLeft", "BracketLeft"],
    ["an unidentified key", key("Unidentified", "IntlRo"), "Unidentified", "IntlRo"],
    ["Meta is ignored", key("k", "KeyK", { meta: true, alt: true }), "Alt+KeyK", "Alt + K"],
    ["F24", key("F24", "F24"), "F24", "F24"],
    ["Digit 7 with Shift", key("&", "Digit7", { shift: true }), "Shift+Digit7", "Shift + &"],
    ["Escape", key("Escape", "Escape"), "Escape", "Escape"],
    [
      "a key off the code list keeps its name",
      key("MediaPlayPause", "MediaPlayPause"),
      "MediaPlayPause",
      "MediaPlayPause",
    ],
  ])("%s", (_, event, accelerator, label) => {
    expect(keyBindFromEvent(event)).toMatchObject({ type: "key", accelerator, label, code: event.code });
  });

  it.each(["Control", "Alt", "Shift", "Meta"])("a lone %s records nothing", (name) => {
    expect(keyBindFromEvent(key(name, `${name}Left`, { shift: name === "Shift" }))).toBeNull();
  });

  it("keeps the key name and modifiers for matching", () => {
    expect(keyBindFromEvent(key("m", "KeyM", { ctrl: true }))).toEqual({
      type: "key",
      accelerator: "CommandOrControl+KeyM",
      label: "Ctrl + M",
      key: "M",
      code: "KeyM",
      ctrl: true,
      alt: false,
      shift: false,
    });
  });

  it.each([
    [0, null],
    [1, null],
    [2, null],
    [3, { type: "mouse", button: 3, label: "Mouse 4" }],
    [4, { type: "mouse", button: 4, label: "Mouse 5" }],
  ])("mouse button %i records %o", (button, bind) => {
    expect(mouseBindFromEvent({ button })).toEqual(bind);
  });
});

describe("matching a key press", () => {
  const bind = (fields: Partial<KeyBind>): KeyBind => ({
    type: "key",
    accelerator: "",
    label: "",
    key: "",
    code: "",
    ctrl: false,
    alt: false,
    shift: false,
    ...fields,
  });

  it.each([
    [
      "the same code and modifiers",
      bind({ code: "KeyM", ctrl: true }),
      key("m", "KeyM", { ctrl: true }),
      true,
    ],
    ["another layout's letter on the same key", bind({ code: "KeyM" }), key("ù", "KeyM"), true],
    ["a missing modifier", bind({ code: "KeyM", ctrl: true }), key("m", "KeyM"), false],
    ["an extra modifier", bind({ code: "KeyM" }), key("M", "KeyM", { shift: true }), false],
    ["no code: by key name", bind({ key: "M" }), key("m", "KeyM"), true],
    ["no code: a numpad key by its code", bind({ key: "Numpad5" }), key("5", "Numpad5"), true],
    ["no code: the digit row is not the numpad", bind({ key: "Numpad5" }), key("5", "Digit5"), false],
    ["neither code nor key", bind({}), key("m", "KeyM"), false],
    ["flags left out count as not held", { type: "key", code: "KeyM" } as KeyBind, key("m", "KeyM"), true],
    [
      "flags left out: a held Ctrl differs",
      { type: "key", code: "KeyM" } as KeyBind,
      key("m", "KeyM", { ctrl: true }),
      false,
    ],
  ])("%s", (_, binding, event, matches) => {
    expect(keyBindMatches(event, binding)).toBe(matches);
  });

  it("a mouse binding never matches a key", () => {
    expect(keyBindMatches(key("m", "KeyM"), { type: "mouse", button: 3, label: "Mouse 4" })).toBe(false);
  });
});

describe("stored bindings", () => {
  it.each(["{oops", "[]", "null", '"x"'])("an unreadable value %s loads as no bindings", (stored) => {
    localStorage.setItem("dravo.keybinds", stored);
    expect(loadKeybinds()).toEqual({});
  });

  it("round-trips, keeps a binding of the overlay and drops entries it cannot read", () => {
    const mute = keyBindFromEvent(key("m", "KeyM", { ctrl: true }))!;
    saveKeybinds({ toggleMute: mute, toggleOverlay: { type: "mouse", button: 4, label: "Mouse 5" } });
    expect(loadKeybinds()).toEqual({
      toggleMute: mute,
      toggleOverlay: { type: "mouse", button: 4, label: "Mouse 5" },
    });
    localStorage.setItem(
      "dravo.keybinds",
      JSON.stringify({
        toggleMute: { type: "mouse", button: 1 },
        pushToTalk: mute,
        toggleDeafen: { type: "key" },
      }),
    );
    expect(loadKeybinds()).toEqual({});
  });
});

describe("registration", () => {
  function fakePlatform(
    options: { isDesktop?: boolean; os?: "linux" | "macos"; refused?: string[]; hook?: boolean } = {},
  ) {
    const shortcuts = new Map<string, () => void>();
    let mouse: ((button: number) => void) | null = null;
    const platform = {
      isDesktop: options.isDesktop ?? true,
      os: options.os ?? ("linux" as const),
      registerGlobalHotkey: vi.fn(async (accelerator: string, handler: () => void) => {
        if (options.refused?.includes(accelerator)) throw new Error("BadAccess");
        shortcuts.set(accelerator, handler);
        return () => shortcuts.delete(accelerator);
      }),
      onGlobalMouseButton: vi.fn(async (handler: (button: number) => void) => {
        if (!options.hook) return null;
        mouse = handler;
        return () => (mouse = null);
      }),
    };
    return { platform, shortcuts, press: (button: number) => mouse?.(button) };
  }

  const mute = keyBindFromEvent(key("m", "KeyM", { ctrl: true, shift: true }))!;
  const deafen = keyBindFromEvent(key("d", "KeyD", { ctrl: true }))!;

  function register(
    platform: ReturnType<typeof fakePlatform>["platform"],
    keybinds: Parameters<typeof registerKeybinds>[0],
  ) {
    const ran: KeybindAction[] = [];
    const log = { warn: vi.fn() };
    const done = registerKeybinds(keybinds, (action) => ran.push(action), { platform, log, target: window });
    return { ran, log, done };
  }

  it("registers keys as global shortcuts and runs the action when one is pressed", async () => {
    const fake = fakePlatform();
    const { ran, done } = register(fake.platform, { toggleMute: mute, toggleDeafen: deafen });
    const registration = await done;
    expect([...fake.shortcuts.keys()]).toEqual(["CommandOrControl+Shift+KeyM", "CommandOrControl+KeyD"]);
    fake.shortcuts.get("CommandOrControl+KeyD")!();
    expect(ran).toEqual(["toggleDeafen"]);
    expect(registration.warnings.size).toBe(0);
    registration.release();
    expect(fake.shortcuts.size).toBe(0);
  });

  it.each([
    ["linux", REFUSED_SHORTCUT],
    ["macos", REFUSED_SHORTCUT_MAC],
  ] as const)(
    "a refused shortcut on %s is logged and warned about, and still works in the window",
    async (os, text) => {
      const fake = fakePlatform({ os, refused: ["CommandOrControl+Shift+KeyM"] });
      const { ran, log, done } = register(fake.platform, { toggleMute: mute });
      const registration = await done;
      expect(registration.warnings.get("toggleMute")).toBe(text);
      expect(log.warn).toHaveBeenCalledWith("atalho global recusado", {
        action: "toggleMute",
        accelerator: "CommandOrControl+Shift+KeyM",
        erro: "BadAccess",
      });
      window.dispatchEvent(
        new KeyboardEvent("keydown", { key: "M", code: "KeyM", ctrlKey: true, shiftKey: true }),
      );
      expect(ran).toEqual(["toggleMute"]);
      registration.release();
    },
  );

  it("runs a key press in the window, but not a repeat nor one typed into a text field", async () => {
    const fake = fakePlatform({ isDesktop: false });
    const { ran, done } = register(fake.platform, { toggleMute: mute });
    const registration = await done;
    const press = (target: EventTarget, init: KeyboardEventInit = {}) => {
      const event = new KeyboardEvent("keydown", {
        key: "M",
        code: "KeyM",
        ctrlKey: true,
        shiftKey: true,
        bubbles: true,
        cancelable: true,
        ...init,
      });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const input = document.body.appendChild(document.createElement("input"));
    const area = document.body.appendChild(document.createElement("textarea"));
    const checkbox = Object.assign(document.createElement("input"), { type: "checkbox" });
    document.body.appendChild(checkbox);
    expect([
      press(document.body),
      press(document.body, { repeat: true }),
      press(input),
      press(area),
      press(checkbox),
    ]).toEqual([true, false, false, false, true]);
    expect(ran).toEqual(["toggleMute", "toggleMute"]);
    registration.release();
    press(document.body);
    expect(ran).toHaveLength(2);
    document.body.replaceChildren();
  });

  it("side buttons go through the mouse hook, and the window's own button handling stays off meanwhile", async () => {
    const fake = fakePlatform({ hook: true });
    const { ran, done } = register(fake.platform, {
      toggleMute: { type: "mouse", button: 3, label: "Mouse 4" },
      toggleOverlay: { type: "mouse", button: 4, label: "Mouse 5" },
    });
    const registration = await done;
    fake.press(4);
    window.dispatchEvent(new MouseEvent("mousedown", { button: 3 }));
    expect(ran).toEqual(["toggleOverlay"]);
    registration.release();
    fake.press(3);
    expect(ran).toEqual(["toggleOverlay"]);
  });

  it("without a mouse hook on the desktop, warns and handles the buttons in the window", async () => {
    const fake = fakePlatform({ hook: false });
    const { ran, log, done } = register(fake.platform, {
      toggleMute: { type: "mouse", button: 3, label: "Mouse 4" },
    });
    const registration = await done;
    expect(log.warn).toHaveBeenCalledWith("hook de mouse indisponível");
    expect(registration.warnings.get("toggleMute")).toBe(NO_MOUSE_HOOK);
    window.dispatchEvent(new MouseEvent("mousedown", { button: 3 }));
    window.dispatchEvent(new MouseEvent("mousedown", { button: 0 }));
    expect(ran).toEqual(["toggleMute"]);
    registration.release();
  });

  it("asks for no mouse hook without a mouse binding, and warns about none in a browser", async () => {
    const desktop = fakePlatform({ hook: true });
    await (await register(desktop.platform, { toggleMute: mute }).done).release();
    expect(desktop.platform.onGlobalMouseButton).not.toHaveBeenCalled();
    const browser = fakePlatform({ isDesktop: false, hook: false });
    const { log, done } = register(browser.platform, {
      toggleMute: { type: "mouse", button: 3, label: "Mouse 4" },
    });
    const registration = await done;
    expect(registration.warnings.size).toBe(0);
    expect(log.warn).not.toHaveBeenCalled();
    registration.release();
  });
});
