import { invokePlugin } from "./host.ts";

/**
 * Opens an address with the system's handler. The shell accepts only mailto:, tel:, http: and https: addresses
 * and refuses every other one with an error text.
 */
export function openUrl(url: string): Promise<void> {
  return invokePlugin<void>("opener", "open_url", { url });
}

/** Shows a file or folder in the system's file manager. */
export function revealItemInDir(path: string): Promise<void> {
  return invokePlugin<void>("opener", "reveal_item_in_dir", { path });
}
