// Values several views read, each from the slices it comes from only, so other changes do not reach them.
import { useCallback } from "react";
import { displayNameIn, pictureIn, statusIn } from "../../core/session/derived.ts";
import type { PresenceStatus } from "../../core/records.ts";
import { useSessionSelector, useSessionSlice } from "./SessionProvider.tsx";

/** The name resolver; a new function only when the people it knows of change. */
export function useDisplayNameOf(): (userId: string) => string | null {
  const user = useSessionSlice("account", (s) => s.user);
  const serverList = useSessionSlice("servers", (s) => s.serverList);
  const dms = useSessionSlice("conversations", (s) => s.dms);
  return useCallback(
    (userId: string) => displayNameIn({ user, serverList, dms }, userId),
    [user, serverList, dms],
  );
}

/** One person's status dot. */
export function useStatusOf(userId: string): PresenceStatus {
  return useSessionSelector((s) => statusIn(s, userId));
}

/** One person's current picture; `copy` (the one a message or conversation carried) when the session knows nobody by that id. */
export function usePictureOf(userId: string, copy: string | null | undefined): string | null {
  const known = useSessionSelector((s) => pictureIn(s, userId));
  return known === undefined ? (copy ?? null) : known;
}
