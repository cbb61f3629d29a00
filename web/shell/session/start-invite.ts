import { capturePendingInvite } from "../../core/session/invites.ts";
import { pageSessionStorage } from "./session-deps.ts";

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
