import { capturePendingInvite } from "../../core/session/invites.ts";

/** The page's session storage, or none where the page may not use it. */
export function pageSessionStorage(): Storage | null {
  try {
    return sessionStorage;
  } catch {
    return null;
  }
}

/** At boot: an invite link the page was opened with waits in the page's session for the sign-in. */
export function captureStartInvite(): void {
  const storage = pageSessionStorage();
  if (!storage) return;
  capturePendingInvite(storage, {
    pathname: location.pathname,
    search: location.search,
    replace: (address) => history.replaceState(history.state, "", address),
  });
}
