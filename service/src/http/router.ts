import type { IncomingMessage } from "node:http";
import type { ZodType } from "zod";
import { HttpError, invalidRequest } from "./errors.ts";

const kMaxBodyBytes = 1024 * 1024;

export interface Answer {
  status?: number;
  headers?: Record<string, string>;
  /** JSON body; `undefined` sends no body. */
  json?: unknown;
  /** A whole HTML page, for the links opened from e-mails. */
  html?: string;
  /** Raw bytes, such as a stored file; `headers` says what they are. */
  bytes?: Buffer;
}

export class ApiRequest {
  readonly url: URL;
  private bodyText: Promise<string> | undefined;
  private bodyBytes: Promise<Buffer> | undefined;

  constructor(
    readonly raw: IncomingMessage,
    readonly params: Record<string, string>,
  ) {
    this.url = new URL(raw.url ?? "/", "http://127.0.0.1");
  }

  get method(): string {
    return this.raw.method ?? "GET";
  }

  header(name: string): string | undefined {
    const value = this.raw.headers[name.toLowerCase()];
    return Array.isArray(value) ? value[0] : value;
  }

  text(): Promise<string> {
    this.bodyText ??= readBody(this.raw, kMaxBodyBytes).then((bytes) => bytes.toString("utf8"));
    return this.bodyText;
  }

  /** The raw body of an upload, refused with a 413 past `limit` bytes. */
  bytes(limit: number): Promise<Buffer> {
    this.bodyBytes ??= readBody(this.raw, limit);
    return this.bodyBytes;
  }

  async json(): Promise<unknown> {
    const text = await this.text();
    if (text.trim() === "") return {};
    try {
      return JSON.parse(text) as unknown;
    } catch {
      throw new HttpError(400, "invalid_json", "O corpo da requisição não é JSON válido.");
    }
  }

  /** The JSON body checked against a schema; a failure is a 400 with the first problem's message. */
  async body<T>(schema: ZodType<T>): Promise<T> {
    return parseWith(schema, await this.json());
  }
}

export function parseWith<T>(schema: ZodType<T>, value: unknown): T {
  const result = schema.safeParse(value);
  if (!result.success) throw invalidRequest(describeIssue(result.error.issues[0]));
  return result.data;
}

function describeIssue(issue: { path: PropertyKey[]; message: string } | undefined): string {
  if (!issue) return "Dados inválidos.";
  const where = issue.path.map(String).join(".");
  return where ? `Dados inválidos em "${where}".` : "Dados inválidos.";
}

function readBody(req: IncomingMessage, limit: number): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size > limit) {
        reject(new HttpError(413, "too_large", "O corpo da requisição é grande demais."));
        req.resume();
        return;
      }
      chunks.push(chunk);
    });
    req.on("end", () => resolve(Buffer.concat(chunks)));
    req.on("error", reject);
  });
}

export type Handler = (req: ApiRequest) => Promise<Answer> | Answer;

interface Route {
  method: string;
  parts: string[];
  handler: Handler;
}

/** Paths like "/channels/:id/messages"; a ":name" segment matches one non-empty segment. */
export class Router {
  private readonly routes: Route[] = [];

  add(method: string, pattern: string, handler: Handler): this {
    this.routes.push({ method, parts: split(pattern), handler });
    return this;
  }

  get = (pattern: string, handler: Handler) => this.add("GET", pattern, handler);
  post = (pattern: string, handler: Handler) => this.add("POST", pattern, handler);
  put = (pattern: string, handler: Handler) => this.add("PUT", pattern, handler);
  patch = (pattern: string, handler: Handler) => this.add("PATCH", pattern, handler);
  delete = (pattern: string, handler: Handler) => this.add("DELETE", pattern, handler);

  /** The handler and its path parameters, or why nothing matched. */
  match(
    method: string,
    pathname: string,
  ): { handler: Handler; params: Record<string, string> } | "no-path" | "no-method" {
    const segments = split(pathname);
    let pathMatched = false;
    for (const route of this.routes) {
      const params = matchParts(route.parts, segments);
      if (!params) continue;
      pathMatched = true;
      if (route.method === method) return { handler: route.handler, params };
    }
    return pathMatched ? "no-method" : "no-path";
  }
}

function split(path: string): string[] {
  return path.split("/").filter((part) => part !== "");
}

function matchParts(parts: string[], segments: string[]): Record<string, string> | undefined {
  if (parts.length !== segments.length) return undefined;
  const params: Record<string, string> = {};
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i]!;
    const segment = segments[i]!;
    if (part.startsWith(":")) {
      try {
        params[part.slice(1)] = decodeURIComponent(segment);
      } catch {
        return undefined;
      }
    } else if (part !== segment) {
      return undefined;
    }
  }
  return params;
}
