// Hosts whose links open without asking: the product's own, and those the user chose to trust.
import { API_BASE } from "../../core/config.ts";
import { WEB_DOMAIN } from "../../core/session/invites.ts";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readJsonPref, writePref } from "../../shell/prefs/storage.ts";

function apiHost(): string | null {
  try {
    return new URL(API_BASE).hostname.toLowerCase();
  } catch {
    return null;
  }
}

export const OWN_HOSTS: ReadonlySet<string> = new Set(
  [WEB_DOMAIN, `www.${WEB_DOMAIN}`, `app.${WEB_DOMAIN}`, apiHost()].filter((h): h is string => !!h),
);

export function trustedHosts(): string[] {
  const stored = readJsonPref(PREF_KEYS.trustedLinkHosts);
  if (!Array.isArray(stored)) return [];
  return stored.filter((h): h is string => typeof h === "string").map((h) => h.toLowerCase());
}

export function trustHost(host: string): void {
  const list = trustedHosts();
  const lower = host.toLowerCase();
  if (!list.includes(lower)) writePref(PREF_KEYS.trustedLinkHosts, JSON.stringify([...list, lower]));
}

export const isTrustedHost = (host: string) => OWN_HOSTS.has(host) || trustedHosts().includes(host);
