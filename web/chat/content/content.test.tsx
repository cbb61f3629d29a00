import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import { makeSession } from "../../core/session/session-fakes.ts";
import { platform } from "../../shell/platform/platform.ts";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { AttachmentFileCard } from "./AttachmentFileCard.tsx";
import { ImageViewer } from "./ImageViewer.tsx";
import { closeImageViewer } from "./image-viewer-store.ts";
import { XPostEmbed } from "./LinkEmbed.tsx";
import { MessageContent } from "./MessageContent.tsx";
import { answerDialog, dialogHead, drainDialogs } from "./testing.ts";

const unfurl = vi.spyOn(api, "unfurl");
const preview = vi.spyOn(api, "getInvitePreview");
const opened = vi.spyOn(platform, "openExternal").mockResolvedValue();

function withSession(node: ReactNode) {
  const env = makeSession();
  env.token.value = null;
  return render(<SessionProvider deps={() => env.deps}>{node}</SessionProvider>);
}
const content = (text: string) =>
  withSession(<MessageContent text={text} resolveName={() => null} ownUserId={null} />);
const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

beforeEach(() => {
  unfurl.mockReset().mockResolvedValue(undefined);
  preview.mockReset().mockRejectedValue(new Error("sem prévia"));
  opened.mockClear();
});
afterEach(() => {
  cleanup();
  drainDialogs();
  act(closeImageViewer);
});

describe("MessageContent", () => {
  it("shows a lone image without its address, and the viewer opens from it and closes on Escape", () => {
    const { container } = withSession(
      <>
        <MessageContent text=" https://a.com/gato.png " resolveName={() => null} ownUserId={null} />
        <ImageViewer />
      </>,
    );
    expect(container.textContent).not.toContain("https://");
    fireEvent.click(screen.getByTitle("Abrir imagem"));
    const viewer = screen.getByRole("dialog", { name: "Imagem" });
    fireEvent.click(viewer.querySelector("img")!);
    expect(screen.queryByRole("dialog", { name: "Imagem" })).not.toBeNull();
    fireEvent.click(screen.getByTitle("Abrir original no navegador"));
    expect(opened).toHaveBeenCalledWith("https://a.com/gato.png");
    act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    expect(screen.queryByRole("dialog", { name: "Imagem" })).toBeNull();
  });

  it("keeps the words around an image, and shows every image", () => {
    const { container } = content("olha https://a.com/1.png e https://a.com/2.png");
    expect(container.textContent).toContain("olha");
    expect(screen.getAllByTitle("Abrir imagem")).toHaveLength(2);
  });

  it("shows the invite card and the video for an invite and a YouTube link, and unfurls neither", async () => {
    preview.mockResolvedValue({ id: "s9", name: "Gatos", memberCount: 1 });
    const { container } = content("https://murvela.app/i/abc123 https://youtu.be/dQw4w9WgXcQ");
    await settle();
    expect(screen.getByText("Convite para um servidor")).toBeTruthy();
    expect(screen.getByText(/1 membro$/)).toBeTruthy();
    expect(screen.getByRole("button", { name: "Entrar" })).toBeTruthy();
    const frame = container.querySelector("iframe")!;
    expect(frame.getAttribute("src")).toBe("https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ");
    expect(frame.getAttribute("sandbox")).not.toMatch(/allow-top-navigation/);
    expect(unfurl).not.toHaveBeenCalled();
  });

  it("asks the unfurl endpoint once for a short link with no id, however many messages show it", async () => {
    unfurl.mockResolvedValue({ url: "https://youtu.be/", title: "YouTube", siteName: "YouTube" });
    content("https://youtu.be/");
    content("de novo https://youtu.be/");
    await settle();
    expect(unfurl).toHaveBeenCalledTimes(1);
    expect(screen.getAllByText("YouTube")).toHaveLength(4);
  });

  it("drops link-card addresses that are not https (or http for the page itself)", async () => {
    unfurl.mockResolvedValue({
      url: "javascript:alert(1)",
      title: "Título",
      image: "http://a.com/i.png",
      video: "data:text/html,x",
      videoType: "player",
    });
    const { container } = content("https://cartao.exemplo.com/");
    await settle();
    expect(container.querySelector("img, iframe, video")).toBeNull();
    fireEvent.click(screen.getByText("Título"));
    await settle();
    expect(dialogHead()).toBeNull();
    expect(opened).not.toHaveBeenCalled();
  });
});

describe("file cards", () => {
  it.each([
    ["setup.EXE", "⚠️ Arquivo executável", "Baixar mesmo assim", true],
    ["notas.pdf", "Baixar arquivo?", "Baixar", false],
  ])("%s asks with %s", async (name, title, button, danger) => {
    const address = `http://127.0.0.1:8787/attachments/c1/${name}`;
    render(<AttachmentFileCard address={address} />);
    fireEvent.click(screen.getByText("Baixar arquivo"));
    const head = dialogHead()!;
    expect([head.title, head.confirmLabel, head.danger]).toEqual([title, button, danger]);
    expect(head.message).toContain(`"${name}"`);
    act(() => answerDialog(true));
    await settle();
    expect(opened).toHaveBeenCalledWith(address);
  });
});

describe("X post resizing", () => {
  // The frame's page never loads in tests, so it gets a window of its own to send from.
  const post = () => {
    const { container } = render(<XPostEmbed id="12345" />);
    const frame = container.querySelector("iframe")!;
    Object.defineProperty(frame, "contentWindow", { value: { frame: true } });
    return frame;
  };
  const resize = (height: number) => ({
    "twttr.embed": { method: "twttr.private.resize", params: [{ height }] },
  });
  const send = (data: unknown, origin: string, source: unknown) =>
    act(
      () =>
        void window.dispatchEvent(new MessageEvent("message", { data, origin, source: source as Window })),
    );

  it.each([
    ["5,000 px is held to 2,200", resize(5000), "https://platform.twitter.com", "2200px"],
    ["a JSON text is read too", JSON.stringify(resize(640)), "https://platform.twitter.com", "640px"],
    ["50 px is ignored", resize(50), "https://platform.twitter.com", "300px"],
    ["another origin is ignored", resize(900), "https://evil-twitter.com", "300px"],
  ])("%s", (_why, data, origin, height) => {
    const frame = post();
    send(data, origin, frame.contentWindow);
    expect(frame.style.height).toBe(height);
  });

  it("ignores a message from any other window, even with X's origin", () => {
    const frame = post();
    send(resize(900), "https://platform.twitter.com", window);
    expect(frame.style.height).toBe("300px");
  });
});
