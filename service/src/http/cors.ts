import type { IncomingMessage, ServerResponse } from "node:http";

export interface CorsPolicy {
  /** Exact origins of the app (its scheme's two forms, development servers). */
  origins: readonly string[];
  /** Also accept any http origin on the loopback address (test runs serve the front end on a random port). */
  loopback: boolean;
}

const kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
const kAllowedHeaders = "Authorization, Content-Type, x-file-name";

export function isAllowedOrigin(policy: CorsPolicy, origin: string): boolean {
  if (policy.origins.includes(origin)) return true;
  if (!policy.loopback) return false;
  try {
    const url = new URL(origin);
    return url.protocol === "http:" && (url.hostname === "127.0.0.1" || url.hostname === "localhost");
  } catch {
    return false;
  }
}

/**
 * Adds the CORS headers for an allowed origin. Returns true when the request was a preflight and has been answered.
 * Requests from other origins get no CORS headers, so browsers keep their answers from the page.
 */
export function applyCors(policy: CorsPolicy, req: IncomingMessage, res: ServerResponse): boolean {
  const origin = req.headers.origin;
  const allowed = origin !== undefined && isAllowedOrigin(policy, origin);
  res.setHeader("Vary", "Origin");
  if (allowed) {
    res.setHeader("Access-Control-Allow-Origin", origin);
    res.setHeader("Access-Control-Expose-Headers", "set-auth-token");
  }
  const preflight = req.method === "OPTIONS" && req.headers["access-control-request-method"] !== undefined;
  if (!preflight) return false;
  if (allowed) {
    res.setHeader("Access-Control-Allow-Methods", kAllowedMethods);
    res.setHeader("Access-Control-Allow-Headers", kAllowedHeaders);
    res.setHeader("Access-Control-Max-Age", "600");
    res.writeHead(204);
  } else {
    res.writeHead(403);
  }
  res.end();
  return true;
}

/** The desktop shell's two scheme forms and the front end's development server. */
export const kAppOrigins: readonly string[] = [
  "murvela://app",
  "murvela-plain://app",
  "http://127.0.0.1:5173",
  "http://localhost:5173",
];
