import { describe, expect, it } from "vitest";
import { messageParts } from "./message-parts.ts";

const file = "http://127.0.0.1:8787/attachments/c1/notas.pdf";
const invite = "https://murvela.app/i/abc123";

describe("messageParts", () => {
  it.each([
    [
      "only an image hides the text",
      "https://a.com/g.png",
      { showText: false, images: ["https://a.com/g.png"] },
    ],
    [
      "words around an image keep the text",
      "olha https://a.com/g.png aí",
      { showText: true, images: ["https://a.com/g.png"] },
    ],
    [
      "two images",
      "https://a.com/1.png https://a.com/2.gif",
      { images: ["https://a.com/1.png", "https://a.com/2.gif"] },
    ],
    [
      "the same image twice shows twice",
      "https://a.com/1.png https://a.com/1.png",
      { images: ["https://a.com/1.png", "https://a.com/1.png"] },
    ],
    ["only a file hides the text", ` ${file} `, { showText: false, files: [file], link: null }],
    ["only the first other link", "https://a.com/x https://b.com/y", { link: "https://a.com/x" }],
    [
      "an invite and a video: the invite is never the link",
      `${invite} https://youtu.be/dQw4w9WgXcQ`,
      { invite: "abc123", link: "https://youtu.be/dQw4w9WgXcQ" },
    ],
    [
      "a foreign attachments path is an ordinary link",
      "https://exemplo.com/attachments/x.pdf",
      { files: [], link: "https://exemplo.com/attachments/x.pdf" },
    ],
  ])("%s", (_why, text, expected) => {
    expect(messageParts(text)).toMatchObject(expected);
  });
});
