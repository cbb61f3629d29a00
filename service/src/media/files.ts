import { readFileSync } from "node:fs";
import { HttpError, notFound } from "../http/errors.ts";
import type { Answer, ApiRequest } from "../http/router.ts";
import type { Uploads } from "../store/uploads.ts";

export interface MediaFilePorts {
  uploads: Uploads;
  /** Where this service is reached, for the links in mails. */
  publicUrl: () => string;
}

const kImageLimit = 10 * 1024 * 1024;
// The chat refuses larger files before sending them.
const kAttachmentLimit = 100 * 1024 * 1024;

/** Pictures the service stores, by media type, with the extension their address ends in. */
const kImageTypes: Record<string, string> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/gif": "gif",
  "image/webp": "webp",
};

/** Attachments served as what they are so the chat can play them; anything else is only ever downloaded. */
const kPlayableTypes = new Set([
  "video/mp4",
  "video/webm",
  "video/quicktime",
  "audio/mpeg",
  "audio/ogg",
  "audio/wav",
]);

function mediaType(req: ApiRequest): string {
  return (req.header("content-type") ?? "").split(";")[0]!.trim().toLowerCase();
}

async function body(req: ApiRequest, limit: number, tooLarge: string): Promise<Buffer> {
  const bytes = await req.bytes(limit).catch((error: unknown) => {
    throw error instanceof HttpError && error.status === 413
      ? new HttpError(413, "too_large", tooLarge)
      : error;
  });
  if (bytes.length === 0) throw new HttpError(400, "empty_file", "O arquivo está vazio.");
  return bytes;
}

/** An avatar, banner, icon or chat background; answers the address it is served at. */
export async function receiveImage(ctx: MediaFilePorts, req: ApiRequest, ownerId: string): Promise<string> {
  const type = mediaType(req);
  const extension = kImageTypes[type];
  if (!extension)
    throw new HttpError(415, "unsupported_type", "Só dá para enviar imagens PNG, JPEG, GIF ou WebP.");
  const bytes = await body(req, kImageLimit, "Imagem grande demais (máx. 10 MB).");
  const id = ctx.uploads.save({
    ownerId,
    kind: "image",
    contentType: type,
    fileName: `imagem.${extension}`,
    bytes,
  });
  return `${ctx.publicUrl()}/media/${id}/imagem.${extension}`;
}

/** A file sent in a conversation; its address carries its name, which the chat shows. */
export async function receiveAttachment(
  ctx: MediaFilePorts,
  req: ApiRequest,
  ownerId: string,
): Promise<string> {
  const bytes = await body(req, kAttachmentLimit, "Arquivo grande demais (máx. 100 MB).");
  const fileName = safeFileName(req.header("x-file-name"));
  const contentType = mediaType(req) || "application/octet-stream";
  const id = ctx.uploads.save({ ownerId, kind: "attachment", contentType, fileName, bytes });
  return `${ctx.publicUrl()}/attachments/${id}/${encodeURIComponent(fileName)}`;
}

/** The name as sent, decoded, without folders or control characters; "arquivo" when nothing usable is left. */
function safeFileName(raw: string | undefined): string {
  let name = raw ?? "";
  try {
    name = decodeURIComponent(name);
  } catch {
    // A malformed escape: keep the text as it came.
  }
  // eslint-disable-next-line no-control-regex -- control characters are exactly what is removed
  name = (name.split(/[/\\]/).pop() ?? "").replace(/[\u0000-\u001f\u007f]/g, "").trim();
  name = Array.from(name).slice(0, 120).join("");
  return name === "" || name === "." || name === ".." ? "arquivo" : name;
}

/**
 * A stored file. Any page may read it (a canvas can then export a copy), and nothing but pictures and playable media
 * is served as itself: the rest goes out as a download, so no uploaded page runs at the service's origin.
 */
export function serveFile(ctx: MediaFilePorts, id: string, name: string, imagesOnly = false): Answer {
  // The address names the file the client warns about: another name must not fetch this file.
  const file = ctx.uploads.file(id);
  const isImage = file !== undefined && kImageTypes[file.contentType] !== undefined;
  if (!file || file.fileName !== name || (imagesOnly && !isImage))
    throw notFound(imagesOnly ? "Imagem indisponível." : "Arquivo não encontrado.");
  const inline = isImage || kPlayableTypes.has(file.contentType);
  const headers: Record<string, string> = {
    "content-type": inline ? file.contentType : "application/octet-stream",
    "access-control-allow-origin": "*",
    "cross-origin-resource-policy": "cross-origin",
    "x-content-type-options": "nosniff",
    "cache-control": "public, max-age=31536000, immutable",
  };
  if (!inline)
    headers["content-disposition"] = `attachment; filename*=UTF-8''${encodeURIComponent(file.fileName)}`;
  let bytes: Buffer;
  try {
    bytes = readFileSync(file.path);
  } catch {
    // The folder was cleared by hand: the record outlived its file.
    throw notFound("Arquivo não encontrado.");
  }
  return { headers, bytes };
}

/**
 * The media proxy hands back a copy of a picture the service itself stores, readable by any page. It never fetches
 * anything from elsewhere: an outside address gets a 404, and the client keeps showing the original.
 */
export function proxiedImage(ctx: MediaFilePorts, address: string): Answer {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    throw notFound("Imagem indisponível.");
  }
  const own = new URL(ctx.publicUrl());
  const match = /^\/(?:media|attachments)\/([^/]+)\/([^/]+)$/.exec(url.pathname);
  if (url.origin !== own.origin || !match) throw notFound("Imagem indisponível.");
  let name: string;
  try {
    name = decodeURIComponent(match[2]!);
  } catch {
    throw notFound("Imagem indisponível.");
  }
  return serveFile(ctx, match[1]!, name, true);
}
