// Hosts whose links open without asking: the product's own, and those the user chose to trust.
import { API_BASE } from "../../core/config.ts";
import { hostAndPort } from "./addresses.ts";
import { WEB_DOMAIN } from "../../core/session/invites.ts";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readJsonPref, writePref } from "../../shell/prefs/storage.ts";

/** The product's web hosts; they and the hosts the user trusts are matched by name alone. */
export const OWN_WEB_HOSTS: ReadonlySet<string> = new Set([
  WEB_DOMAIN,
  `www.${WEB_DOMAIN}`,
  `app.${WEB_DOMAIN}`,
]);

// The service is trusted only where it listens: in a local build its host is 127.0.0.1, where anything may listen.
const API_HOST = hostAndPort(API_BASE);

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

/** Whether a link to the address opens without asking: a host of ours, or one the user chose to trust. */
export function isTrustedAddress(address: string): boolean {
  let host: string;
  try {
    host = new URL(address).hostname.toLowerCase();
  } catch {
    return false;
  }
  return OWN_WEB_HOSTS.has(host) || hostAndPort(address) === API_HOST || trustedHosts().includes(host);
}
