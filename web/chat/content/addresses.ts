// What kind of thing an address in a message points at: an image, an uploaded file, a video or an embeddable post.
import { parseAddress as parse } from "../../core/addresses.ts";
import { API_BASE } from "../../core/config.ts";

export { isWebUrl, pictureUrl } from "../../core/addresses.ts";

export function isHttpsUrl(address: string): boolean {
  return parse(address)?.protocol === "https:";
}

const imagePath = /\.(png|jpe?g|gif|webp)$/iu;
const videoFilePath = /\.(mp4|webm|mov)$/iu;
const embeddableVideoPath = /\.(mp4|webm|mov|m4v)$/iu;

export function isImageUrl(address: string): boolean {
  const url = parse(address);
  return url !== null && imagePath.test(url.pathname);
}

/** A web address's host name and port, the port spelled out also when it is the scheme's default. */
export function hostAndPort(address: string): string | null {
  const url = parse(address);
  if (!url || (url.protocol !== "https:" && url.protocol !== "http:") || !url.hostname) return null;
  return `${url.hostname.toLowerCase()}:${url.port || (url.protocol === "https:" ? "443" : "80")}`;
}

/** Uploads are served by the service itself; a "/attachments/" path elsewhere, or on another port, is a link. */
export const ATTACHMENT_HOST = hostAndPort(API_BASE) ?? "";

export function isAttachmentFileUrl(address: string, attachmentHost = ATTACHMENT_HOST): boolean {
  const url = parse(address);
  if (!url || hostAndPort(address) !== attachmentHost) return false;
  return (
    url.pathname.includes("/attachments/") &&
    !imagePath.test(url.pathname) &&
    !videoFilePath.test(url.pathname)
  );
}

function decoded(text: string): string | null {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

/** The raw text of a query parameter; URLSearchParams would turn a broken escape into a replacement mark. */
function rawQueryValue(url: URL, name: string): string | null {
  for (const pair of url.search.slice(1).split("&")) {
    const at = pair.indexOf("=");
    if (at > 0 && pair.slice(0, at) === name) return pair.slice(at + 1).replace(/\+/gu, " ");
  }
  return null;
}

/**
 * The name a file card shows: the decoded "name" parameter, else the decoded last path segment, else "arquivo",
 * which also stands for a name that does not decode.
 */
export function attachmentFileName(address: string): string {
  const url = parse(address);
  if (!url) return "arquivo";
  const named = rawQueryValue(url, "name");
  if (named) return decoded(named) || "arquivo";
  const last = url.pathname.split("/").pop() ?? "";
  return (last && decoded(last)) || "arquivo";
}

const executable = /\.(exe|msi|bat|cmd|scr|ps1|vbs|js|jar|com|pif|reg|dll)$/iu;

export const isExecutableName = (name: string) => executable.test(name);

export type Embed =
  { kind: "youtube"; id: string } | { kind: "tweet"; id: string } | { kind: "video"; url: string };

// Every id form is held to this before it is put into a frame's address.
const youtubeId = /^[A-Za-z0-9_-]{6,64}$/u;
const YOUTUBE_HOSTS = new Set(["youtube.com", "music.youtube.com"]);
const YOUTUBE_SHORT_HOST = "youtu.be";
export const X_DOMAINS = ["x.com", "twitter.com"] as const;
const X_HOSTS = new Set([...X_DOMAINS, "mobile.twitter.com"]);

/** The embed an address stands for, or null. */
export function parseEmbedUrl(address: string): Embed | null {
  const url = parse(address);
  if (!url || (url.protocol !== "https:" && url.protocol !== "http:")) return null;
  const host = url.hostname.toLowerCase().replace(/^(www|m)\./u, "");
  const segments = url.pathname.split("/").filter((s) => s !== "");
  if (YOUTUBE_HOSTS.has(host)) {
    const v = url.searchParams.get("v");
    if (v !== null) return youtubeId.test(v) ? { kind: "youtube", id: v } : null;
    const [first, id] = segments;
    if ((first === "shorts" || first === "embed" || first === "live") && id && youtubeId.test(id))
      return { kind: "youtube", id };
  } else if (host === YOUTUBE_SHORT_HOST) {
    const id = segments[0];
    if (id && youtubeId.test(id)) return { kind: "youtube", id };
  } else if (X_HOSTS.has(host)) {
    const at = segments.indexOf("status");
    const id = at >= 0 ? segments[at + 1] : undefined;
    if (id && /^\d{5,}$/u.test(id)) return { kind: "tweet", id };
  }
  if (embeddableVideoPath.test(url.pathname)) return { kind: "video", url: url.href };
  return null;
}

/** The privacy-enhanced player page for a checked video id. */
export const youtubeEmbedUrl = (id: string) =>
  `https://www.youtube-nocookie.com/embed/${encodeURIComponent(id)}`;

export const X_EMBED_ORIGIN = "https://platform.twitter.com";

export function xPostEmbedUrl(id: string): string {
  const query = new URLSearchParams({
    id,
    theme: "dark",
    dnt: "true",
    hideCard: "false",
    hideThread: "true",
    width: "516",
  });
  return `${X_EMBED_ORIGIN}/embed/Tweet.html?${query}`;
}

/** True for an origin on X's domains or a subdomain of them (never a look-alike such as "evilx.com"). */
export function isXOrigin(origin: string): boolean {
  const url = parse(origin);
  if (!url || url.protocol !== "https:") return false;
  const host = url.hostname.toLowerCase();
  return X_DOMAINS.some((d) => host === d || host.endsWith(`.${d}`));
}
