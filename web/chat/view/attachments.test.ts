import { describe, expect, it } from "vitest";
import { addAttachments, attachmentSummary, formatSize, MAX_ATTACHMENT_BYTES } from "./attachments.ts";

const file = (name: string, size = 10) => {
  const f = new File(["x"], name);
  Object.defineProperty(f, "size", { value: size });
  return f;
};

describe("pending attachments", () => {
  it.each([
    [10, "1 KB"],
    [1536, "2 KB"],
    [1024 * 1024 - 1, "1024 KB"],
    [1024 * 1024, "1.0 MB"],
    [5.25 * 1024 * 1024, "5.3 MB"],
  ])("%d bytes read as %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it.each([
    [[file("a.txt")], "a.txt"],
    [[file("")], "Imagem colada"],
    [[file("a.txt"), file("b.txt")], "a.txt e mais 1 arquivo"],
    [[file("a.txt"), file("b.txt"), file("c.txt")], "a.txt e mais 2 arquivos"],
  ])("describes %#", (files, text) => {
    expect(attachmentSummary(files)).toBe(text);
  });

  it("leaves out files over 100 MB and keeps the first ten", () => {
    const pending = Array.from({ length: 8 }, (_, i) => file(`p${i}`));
    const added = addAttachments(pending, [
      file("grande", MAX_ATTACHMENT_BYTES + 1),
      file("x"),
      file("y"),
      file("z"),
    ]);
    expect(added.tooLarge).toBe(true);
    expect(added.files.map((f) => f.name).slice(-2)).toEqual(["x", "y"]);
    expect(added.files).toHaveLength(10);
  });
});
