// Pieces of a browser's offer for tests that hand werift an offer without a peer.

/** The session lines of an offer bundling the given mids. */
export const offerSession = (...mids: string[]) => [
  "v=0",
  "o=- 1 2 IN IP4 127.0.0.1",
  "s=-",
  "t=0 0",
  `a=group:BUNDLE ${mids.join(" ")}`,
  "a=msid-semantic: WMS stream",
];

/** A section's ICE and DTLS lines, the same in every section of one offer. */
export const transportLines = [
  "a=ice-ufrag:abcd",
  "a=ice-pwd:abcdefghijklmnopqrstuvwx",
  `a=fingerprint:sha-256 ${Array(32).fill("AB").join(":")}`,
  "a=setup:actpass",
];
