// A native screen share joins the room as a second participant of its user, named after the user.

export const SCREEN_IDENTITY_SUFFIX = "#screen";

/** The user id behind a room identity: the identity without one trailing "#screen". */
export function baseIdentity(identity: string): string {
  return identity.endsWith(SCREEN_IDENTITY_SUFFIX)
    ? identity.slice(0, -SCREEN_IDENTITY_SUFFIX.length)
    : identity;
}
