import { describe, expect, it } from "vitest";
import {
  attachmentFileName,
  isAttachmentFileUrl,
  isExecutableName,
  isImageUrl,
  isXOrigin,
  parseEmbedUrl,
  youtubeEmbedUrl,
} from "./addresses.ts";

const own = "127.0.0.1:8787";

describe("image and attachment addresses", () => {
  it.each([
    ["https://a.com/gato.PNG", true],
    ["https://a.com/gato.jpeg?w=2", true],
    ["https://a.com/gato.webp#x", true],
    ["https://a.com/gato.png/pagina", false],
    ["https://a.com/gato.svg", false],
    ["nem um endereço.png", false],
  ])("%s is an image: %s", (address, expected) => {
    expect(isImageUrl(address)).toBe(expected);
  });

  it.each([
    [`http://${own}/attachments/c1/relatorio.pdf`, true],
    [`http://${own}/attachments/c1/foto.png`, false],
    [`http://${own}/attachments/c1/filme.MOV`, false],
    [`http://${own}/outra/relatorio.pdf`, false],
    ["http://127.0.0.1:9999/attachments/c1/relatorio.pdf", false],
    ["https://exemplo.com/attachments/c1/relatorio.pdf", false],
  ])("%s is a file of the service: %s", (address, expected) => {
    expect(isAttachmentFileUrl(address, own)).toBe(expected);
  });

  it.each([
    ["https://h/attachments/c/abc?name=Relat%C3%B3rio%20final.pdf", "Relatório final.pdf"],
    ["https://h/attachments/c/foto%20de%20gato.zip", "foto de gato.zip"],
    ["https://h/attachments/c/%E0%A4%A.zip", "arquivo"],
    ["https://h/attachments/c/abc?name=%E0%A4%A.zip", "arquivo"],
    ["https://h/attachments/c/abc?name=a+b.zip", "a b.zip"],
    ["https://h/", "arquivo"],
    ["não é endereço", "arquivo"],
  ])("%s is named %s", (address, name) => {
    expect(attachmentFileName(address)).toBe(name);
  });

  it.each([
    ["setup.EXE", true],
    ["script.ps1", true],
    ["instalar.msi", true],
    ["notas.txt", false],
    ["exe.pdf", false],
  ])("%s is a program: %s", (name, expected) => {
    expect(isExecutableName(name)).toBe(expected);
  });
});

describe("parseEmbedUrl", () => {
  it.each([
    ["https://www.youtube.com/watch?v=dQw4w9WgXcQ", { kind: "youtube", id: "dQw4w9WgXcQ" }],
    ["https://m.youtube.com/watch?v=dQw4w9WgXcQ&t=3", { kind: "youtube", id: "dQw4w9WgXcQ" }],
    ["https://music.youtube.com/watch?v=abcdef", { kind: "youtube", id: "abcdef" }],
    ["https://youtube.com/shorts/abc_-12", { kind: "youtube", id: "abc_-12" }],
    ["https://www.youtube.com/embed/abcdefg", { kind: "youtube", id: "abcdefg" }],
    ["https://www.youtube.com/live/abcdefg?si=1", { kind: "youtube", id: "abcdefg" }],
    ["https://youtu.be/dQw4w9WgXcQ", { kind: "youtube", id: "dQw4w9WgXcQ" }],
    ["https://youtu.be/", null],
    ["https://www.youtube.com/shorts/abc", null],
    ["https://www.youtube.com/watch?v=%22%3E%3Cscript%3E", null],
    ["https://youtu.be/..%2F..%2Fadmin", null],
    ["https://x.com/fulano/status/1234567890", { kind: "tweet", id: "1234567890" }],
    ["https://twitter.com/fulano/status/12345/photo/1", { kind: "tweet", id: "12345" }],
    ["https://mobile.twitter.com/i/web/status/99999", { kind: "tweet", id: "99999" }],
    ["https://x.com/fulano/status/1234", null],
    ["https://notx.com/fulano/status/1234567890", null],
    ["https://cdn.exemplo.com/clip.MP4?x=1", { kind: "video", url: "https://cdn.exemplo.com/clip.MP4?x=1" }],
    ["https://cdn.exemplo.com/clip.m4v", { kind: "video", url: "https://cdn.exemplo.com/clip.m4v" }],
    ["https://exemplo.com/pagina", null],
    ["não é endereço", null],
  ])("%s", (address, expected) => {
    expect(parseEmbedUrl(address)).toEqual(expected);
  });

  it("puts the checked id into the privacy-enhanced player's path", () => {
    expect(youtubeEmbedUrl("abc_-12")).toBe("https://www.youtube-nocookie.com/embed/abc_-12");
  });

  it.each([
    ["https://platform.twitter.com", true],
    ["https://x.com", true],
    ["https://eviltwitter.com", false],
    ["https://twitter.com.evil.com", false],
    ["http://platform.twitter.com", false],
    ["null", false],
  ])("%s may resize a post: %s", (origin, expected) => {
    expect(isXOrigin(origin)).toBe(expected);
  });
});
