// Key and mouse bindings: how the recorder turns an event into one, its texts, and matching a key press.
import { PREF_KEYS } from "../shell/prefs/keys.ts";
import { readJsonPref, writePref } from "../shell/prefs/storage.ts";

import type { Bind, KeyBind, KeybindAction, Keybinds, MouseBind } from "../core/keybind-types.ts";

export type { Bind, KeyBind, KeybindAction, Keybinds, MouseBind };

export const KEYBIND_ACTIONS: readonly { action: KeybindAction; label: string }[] = [
  { action: "toggleMute", label: "Mutar/desmutar microfone" },
  { action: "toggleDeafen", label: "Ensurdecer (mutar áudio)" },
];

export const ACCELERATOR_CODES: ReadonlySet<string> = new Set([
  "Backquote",
  "Backslash",
  "BracketLeft",
  "BracketRight",
  "Comma",
  "Equal",
  "Minus",
  "Period",
  "Quote",
  "Semicolon",
  "Slash",
  "Backspace",
  "CapsLock",
  "Enter",
  "Space",
  "Tab",
  "Delete",
  "End",
  "Home",
  "Insert",
  "PageDown",
  "PageUp",
  "PrintScreen",
  "ScrollLock",
  "ArrowDown",
  "ArrowLeft",
  "ArrowRight",
  "ArrowUp",
  "NumLock",
  "Escape",
  "Pause",
  "NumpadAdd",
  "NumpadDecimal",
  "NumpadDivide",
  "NumpadEnter",
  "NumpadEqual",
  "NumpadMultiply",
  "NumpadSubtract",
]);

const ACTIONS: ReadonlySet<string> = new Set<KeybindAction>(["toggleMute", "toggleDeafen", "toggleOverlay"]);
const MODIFIER_KEYS: ReadonlySet<string> = new Set(["Control", "Alt", "Shift", "Meta"]);
const PLAIN_CODE = /^(Key[A-Z]|Digit[0-9]|Numpad[0-9]|F([1-9]|1[0-9]|2[0-4]))$/;

type KeyEventLike = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "altKey" | "shiftKey">;

function keyName(key: string): string {
  if (key === " ") return "Space";
  return key.length === 1 ? key.toUpperCase() : key;
}

export function acceleratorKeyOf(event: Pick<KeyboardEvent, "key" | "code">): string {
  return PLAIN_CODE.test(event.code) || ACCELERATOR_CODES.has(event.code) ? event.code : keyName(event.key);
}

function displayKeyOf(event: Pick<KeyboardEvent, "key" | "code">): string {
  const { key, code } = event;
  if (key === " ") return "Space";
  if (key === "Dead" || key === "Unidentified" || key === "" || code.startsWith("Numpad")) return code;
  return key.length === 1 ? key.toUpperCase() : key;
}

/** The binding a key-down records; none for a lone modifier, so the recorder waits for the real key. */
export function keyBindFromEvent(event: KeyEventLike): KeyBind | null {
  if (MODIFIER_KEYS.has(event.key)) return null;
  const accelerator: string[] = [];
  const label: string[] = [];
  const held: [boolean, string, string][] = [
    [event.ctrlKey, "CommandOrControl", "Ctrl"],
    [event.altKey, "Alt", "Alt"],
    [event.shiftKey, "Shift", "Shift"],
  ];
  for (const [down, part, text] of held) {
    if (!down) continue;
    accelerator.push(part);
    label.push(text);
  }
  accelerator.push(acceleratorKeyOf(event));
  label.push(displayKeyOf(event));
  return {
    type: "key",
    accelerator: accelerator.join("+"),
    label: label.join(" + "),
    key: keyName(event.key),
    code: event.code,
    ctrl: event.ctrlKey,
    alt: event.altKey,
    shift: event.shiftKey,
  };
}

export function mouseBindFromEvent(event: Pick<MouseEvent, "button">): MouseBind | null {
  const { button } = event;
  return button === 3 || button === 4 ? { type: "mouse", button, label: `Mouse ${button + 1}` } : null;
}

export function keyBindMatches(event: KeyEventLike, bind: Bind): boolean {
  if (bind.type !== "key") return false;
  if (bind.code) {
    if (event.code !== bind.code) return false;
  } else if (bind.key) {
    const name = event.code.startsWith("Numpad") ? event.code : keyName(event.key);
    if (name !== bind.key) return false;
  } else {
    return false;
  }
  // A binding written without a modifier's flag (by hand, or by an older version) means it is not held.
  const held = (flag: boolean | undefined) => flag === true;
  return (
    event.ctrlKey === held(bind.ctrl) &&
    event.altKey === held(bind.alt) &&
    event.shiftKey === held(bind.shift)
  );
}

function parseBind(value: unknown): Bind | null {
  if (typeof value !== "object" || value === null) return null;
  const bind = value as Record<string, unknown>;
  if (bind.type === "mouse") {
    return (bind.button === 3 || bind.button === 4) && typeof bind.label === "string"
      ? { type: "mouse", button: bind.button, label: bind.label }
      : null;
  }
  if (bind.type !== "key" || typeof bind.accelerator !== "string") return null;
  const text = (field: unknown) => (typeof field === "string" ? field : "");
  return {
    type: "key",
    accelerator: bind.accelerator,
    label: text(bind.label),
    key: text(bind.key),
    code: text(bind.code),
    ctrl: bind.ctrl === true,
    alt: bind.alt === true,
    shift: bind.shift === true,
  };
}

/** The stored bindings; a missing or unreadable value is no bindings, an unreadable entry is skipped. */
export function loadKeybinds(): Keybinds {
  const stored = readJsonPref(PREF_KEYS.keybinds);
  const keybinds: Keybinds = {};
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return keybinds;
  for (const [action, value] of Object.entries(stored)) {
    const bind = parseBind(value);
    if (ACTIONS.has(action) && bind) keybinds[action as KeybindAction] = bind;
  }
  return keybinds;
}

export function saveKeybinds(keybinds: Keybinds): void {
  writePref(PREF_KEYS.keybinds, JSON.stringify(keybinds));
}
