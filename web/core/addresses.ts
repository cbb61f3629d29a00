// Outside addresses are checked before they reach a link, the opener, a frame or a picture.

export function parseAddress(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

/** Only http and https addresses may reach a link, the opener or a frame. */
export function isWebUrl(address: string): boolean {
  const url = parseAddress(address);
  return url !== null && (url.protocol === "https:" || url.protocol === "http:");
}

/** A picture address the service sent for a person: a web address or a path of our own, else none. */
export function pictureUrl(address: string | null | undefined): string | null {
  if (!address) return null;
  if (address.startsWith("/") && !address.startsWith("//")) return address;
  return isWebUrl(address) ? address : null;
}
