// Invite links, and the invite code carried from the start address into the session.

export const WEB_DOMAIN = "murvela.app";
export const INVITE_LINK_BASE = `https://${WEB_DOMAIN}/i/`;
export const PENDING_INVITE_KEY = "dravo.pendingServerInvite";

const code = "[A-Za-z0-9_-]+";
const invitePath = new RegExp(`^/i/(${code})/?$`);

export const inviteLink = (inviteCode: string) => INVITE_LINK_BASE + encodeURIComponent(inviteCode);

/** The code of an invite link on our own domain, or null for anything else. */
export function inviteCodeFromUrl(text: string): string | null {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  const host = url.hostname.toLowerCase();
  if (host !== WEB_DOMAIN && !host.endsWith(`.${WEB_DOMAIN}`)) return null;
  return invitePath.exec(url.pathname)?.[1] ?? null;
}

/** The code in a pasted link, query or bare code. */
export function parseInviteInput(text: string): string {
  const trimmed = text.trim();
  const fromPath = new RegExp(`/i/(${code})`).exec(trimmed);
  if (fromPath) return fromPath[1];
  const fromQuery = new RegExp(`[?&]servidor=(${code})`).exec(trimmed);
  if (fromQuery) return fromQuery[1];
  return trimmed;
}

/** Session-scoped page storage; the pending invite lives only as long as the page's session. */
export interface PageSessionStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface StartAddress {
  pathname: string;
  search: string;
  /** Replaces the address without a new history entry. */
  replace(address: string): void;
}

/** At boot: keeps the invite code of "/i/CODE" or "?servidor=CODE" (the path first) and tidies the address. */
export function capturePendingInvite(storage: PageSessionStorage, address: StartAddress): void {
  try {
    const query = new URLSearchParams(address.search);
    const fromPath = invitePath.exec(address.pathname)?.[1];
    const fromQuery = query.get("servidor");
    if (!fromPath && fromQuery === null) return;
    const found = fromPath ?? fromQuery?.trim();
    if (found) storage.setItem(PENDING_INVITE_KEY, found);
    query.delete("servidor");
    const rest = query.toString();
    address.replace(rest ? `/?${rest}` : "/");
  } catch {
    // A blocked storage or address change leaves the page as it opened.
  }
}

export function peekPendingInvite(storage: PageSessionStorage): string | null {
  try {
    return storage.getItem(PENDING_INVITE_KEY) || null;
  } catch {
    return null;
  }
}

export function takePendingInvite(storage: PageSessionStorage): string | null {
  const found = peekPendingInvite(storage);
  try {
    storage.removeItem(PENDING_INVITE_KEY);
  } catch {
    // Nothing more to do: the code was read.
  }
  return found;
}
