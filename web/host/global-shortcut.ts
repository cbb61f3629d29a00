import { z } from "zod";
import { invokePlugin, hostTransport } from "./host.ts";

/** The event the shell sends the window that registered a shortcut, once when pressed and once when released. */
export const SHORTCUT_EVENT = "global-shortcut:event";

export const ShortcutEventSchema = z.object({
  shortcut: z.string(),
  state: z.enum(["Pressed", "Released"]),
});
export type ShortcutEvent = z.infer<typeof ShortcutEventSchema>;

// The page-side listener of each shortcut this page registered, stopped when it is unregistered.
const listeners = new Map<string, () => void>();

export function isRegistered(shortcut: string): Promise<boolean> {
  return invokePlugin<boolean>("global-shortcut", "is_registered", { shortcut });
}

/**
 * Grabs a key combination ("CommandOrControl+Shift+KeyM") for the whole desktop, also while another program has
 * the focus. A held key gives one "Pressed" and one "Released". A combination another program holds is refused.
 */
export async function register(shortcut: string, handler: (event: ShortcutEvent) => void): Promise<void> {
  const unlisten = await hostTransport().listen(SHORTCUT_EVENT, (event) => {
    const parsed = ShortcutEventSchema.safeParse(event.payload);
    if (parsed.success && parsed.data.shortcut === shortcut) handler(parsed.data);
  });
  try {
    await invokePlugin<void>("global-shortcut", "register", { shortcut });
  } catch (error) {
    unlisten();
    throw error;
  }
  listeners.get(shortcut)?.();
  listeners.set(shortcut, unlisten);
}

export async function unregister(shortcut: string): Promise<void> {
  listeners.get(shortcut)?.();
  listeners.delete(shortcut);
  await invokePlugin<void>("global-shortcut", "unregister", { shortcut });
}
