// Puts the stored bindings to work: keys as desktop-wide shortcuts, side buttons through the native mouse hook,
// and both inside the window, where a browser has nothing else.
import type { ScopedLogger } from "../shell/logging/logging.ts";
import type { PlatformBridge } from "../shell/platform/types.ts";
import { keyBindMatches, type Bind, type KeybindAction, type Keybinds } from "./keybinds.ts";

export interface KeybindRegistration {
  /** Why an action's binding works only with the window in front. */
  readonly warnings: ReadonlyMap<KeybindAction, string>;
  release(): void;
}

export interface KeybindDeps {
  platform: Pick<PlatformBridge, "isDesktop" | "os" | "registerGlobalHotkey" | "onGlobalMouseButton">;
  log: Pick<ScopedLogger, "warn">;
  target: Pick<Window, "addEventListener" | "removeEventListener">;
}

export const REFUSED_SHORTCUT_MAC =
  "o macOS recusou — libere a Murvela em Ajustes do Sistema › Privacidade e Segurança › Acessibilidade; sem isso vale só com a Murvela na frente";
export const REFUSED_SHORTCUT =
  "o sistema recusou (tecla em uso por outro app?) — vale só com a Murvela na frente";
export const NO_MOUSE_HOOK = "vale só com a Murvela na frente";

const NOT_TEXT_INPUTS = new Set([
  "button",
  "checkbox",
  "color",
  "file",
  "image",
  "radio",
  "range",
  "reset",
  "submit",
]);

function typesText(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && !NOT_TEXT_INPUTS.has(target.type);
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export async function registerKeybinds(
  keybinds: Keybinds,
  run: (action: KeybindAction) => void,
  deps: KeybindDeps,
): Promise<KeybindRegistration> {
  const { platform, log, target } = deps;
  const entries = Object.entries(keybinds) as [KeybindAction, Bind][];
  const warnings = new Map<KeybindAction, string>();
  const releases: (() => void)[] = [];
  let released = false;
  let mouseHookActive = false;

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.repeat || typesText(event.target)) return;
    const matched = entries.filter(([, bind]) => keyBindMatches(event, bind));
    if (matched.length === 0) return;
    event.preventDefault();
    for (const [action] of matched) run(action);
  };
  const onMouseDown = (event: MouseEvent) => {
    if (mouseHookActive) return;
    const matched = entries.filter(([, bind]) => bind.type === "mouse" && bind.button === event.button);
    if (matched.length === 0) return;
    event.preventDefault();
    for (const [action] of matched) run(action);
  };
  target.addEventListener("keydown", onKeyDown);
  target.addEventListener("mousedown", onMouseDown);
  releases.push(() => {
    target.removeEventListener("keydown", onKeyDown);
    target.removeEventListener("mousedown", onMouseDown);
  });

  // A registration that finishes after the release is undone at once.
  const keep = (release: () => void) => (released ? release() : releases.push(release));

  for (const [action, bind] of entries) {
    if (bind.type !== "key") continue;
    try {
      keep(await platform.registerGlobalHotkey(bind.accelerator, () => run(action)));
    } catch (error) {
      log.warn("atalho global recusado", { action, accelerator: bind.accelerator, erro: errorText(error) });
      warnings.set(action, platform.os === "macos" ? REFUSED_SHORTCUT_MAC : REFUSED_SHORTCUT);
    }
  }

  const mouseBound = entries.filter(([, bind]) => bind.type === "mouse");
  if (mouseBound.length > 0) {
    const stop = await platform
      .onGlobalMouseButton((button) => {
        for (const [action, bind] of mouseBound)
          if (bind.type === "mouse" && bind.button === button) run(action);
      })
      .catch(() => null);
    if (stop) {
      mouseHookActive = true;
      keep(() => {
        mouseHookActive = false;
        stop();
      });
    } else if (platform.isDesktop) {
      log.warn("hook de mouse indisponível");
      for (const [action] of mouseBound) warnings.set(action, NO_MOUSE_HOOK);
    }
  }

  return {
    warnings,
    release() {
      released = true;
      for (const release of releases.splice(0)) release();
    },
  };
}
