// Web addresses inside message text: where they are, and the punctuation that ends a sentence rather than a link.

const webAddress = /https?:\/\/[^\s<>"'`)\]]+/giu;
const sentenceEnd = /[.,;:!?]+$/u;

export type TextPiece = { kind: "text"; text: string } | { kind: "link"; url: string };

/** The text cut into plain runs and links; a trailing run of sentence punctuation stays text. */
export function splitLinks(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let plain = "";
  let last = 0;
  for (const match of text.matchAll(webAddress)) {
    const found = match[0];
    const tail = sentenceEnd.exec(found)?.[0] ?? "";
    const url = found.slice(0, found.length - tail.length);
    plain += text.slice(last, match.index);
    last = match.index + found.length;
    if (url === "" || !/^https?:\/\/./iu.test(url)) {
      plain += found;
      continue;
    }
    if (plain) pieces.push({ kind: "text", text: plain });
    pieces.push({ kind: "link", url });
    plain = tail;
  }
  plain += text.slice(last);
  if (plain) pieces.push({ kind: "text", text: plain });
  return pieces;
}

/** Every web address of a text, in order, without trailing sentence punctuation. */
export function extractUrls(text: string): string[] {
  return splitLinks(text).flatMap((p) => (p.kind === "link" ? [p.url] : []));
}
