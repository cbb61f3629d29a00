// The shape of a key or mouse binding, shared by the session (which registers them) and the recorder.

export interface KeyBind {
  type: "key";
  accelerator: string;
  label: string;
  key: string;
  code: string;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
}

export interface MouseBind {
  type: "mouse";
  button: 3 | 4;
  label: string;
}

export type Bind = KeyBind | MouseBind;
export type KeybindAction = "toggleMute" | "toggleDeafen" | "toggleOverlay";
export type Keybinds = Partial<Record<KeybindAction, Bind>>;
