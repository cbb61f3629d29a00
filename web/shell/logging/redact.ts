// Applied in this order: a bearer token may itself look like a JWT, and the bearer form keeps its label.
export const LOG_REDACTIONS: readonly { pattern: RegExp; replacement: string }[] = [
  { pattern: /Bearer\s+[A-Za-z0-9._-]+/g, replacement: "Bearer [redacted]" },
  { pattern: /eyJ[A-Za-z0-9._-]{10,}/g, replacement: "[jwt]" },
  { pattern: /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g, replacement: "[email]" },
];

export function redactLogText(text: string): string {
  return LOG_REDACTIONS.reduce((out, { pattern, replacement }) => out.replace(pattern, replacement), text);
}
