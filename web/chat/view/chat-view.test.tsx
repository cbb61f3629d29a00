import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../core/api-error.ts";
import { api } from "../../core/api.ts";
import { BOT_USER_ID, MESSAGE_MAX, type Message } from "../../core/records.ts";
import type { SessionApi } from "../../core/session/ports.ts";
import { makeSignedInSession } from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { setUiScale } from "../../shell/styles/ui-scale.ts";
import { person, testServer } from "../../shell/switcher/switcher-fixtures.ts";
import { drainDialogs } from "../content/testing.ts";
import { drawEveryRow } from "./list-layout-testing.ts";
import { ChatView, type ChatTarget } from "./ChatView.tsx";
import { InlineEditor } from "./InlineEditor.tsx";

drawEveryRow();

const me = { ...person("me", "Eu", "eu"), image: null };
const bia = { ...person("bia", "Bia", "bia"), image: null };
const gatos = testServer("s1", "Gatos", { text: ["geral"], members: [me, bia] });
const channelId = gatos.textChannels[0].id;

const getPins = vi.spyOn(api, "getPins");
const upload = vi.spyOn(api, "uploadAttachment");
vi.spyOn(api, "getGifConfig").mockResolvedValue({ enabled: false, provider: null });

function start(
  target: ChatTarget = { kind: "text", name: "geral" },
  history: Message[] = [],
  calls: Partial<SessionApi> = {},
) {
  const deleted: string[] = [];
  const env = makeSignedInSession(me, [gatos], history, {
    deleteMessage: async (id: string) => void deleted.push(id),
    ...calls,
  });
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <ChatView channelId={target.kind === "dm" ? "d1" : channelId} target={target} />
      </LayoutProvider>
    </SessionProvider>,
  );
  return { env, deleted, sent: () => env.gateway.sentOf("message:send").map((f) => f.d) };
}

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));
const input = () => screen.getByRole("textbox", { name: "Mensagem para #geral" }) as HTMLTextAreaElement;
const type = (text: string) =>
  fireEvent.change(input(), { target: { value: text, selectionStart: text.length } });
const enter = () => fireEvent.keyDown(input(), { key: "Enter" });
// The hover bar of the only message, which shows while the pointer is over it.
const barButton = (name: string) => {
  fireEvent.mouseEnter(document.querySelector("[id^=msg-]")!);
  return screen.getByRole("button", { name });
};
const file = (name: string, type = "text/plain") => new File(["x"], name, { type });

beforeEach(() => {
  getPins.mockReset().mockResolvedValue({ messages: [] });
  upload.mockReset();
  URL.createObjectURL = () => "blob:preview";
  URL.revokeObjectURL = () => {};
});
afterEach(() => {
  cleanup();
  drainDialogs();
});

describe("composer", () => {
  it("turns a picked mention into a token when sending", async () => {
    const { sent } = start();
    await settle();
    type("oi @bi");
    expect(screen.getByText("Marcar alguém")).toBeTruthy();
    fireEvent.keyDown(input(), { key: "Tab" });
    expect(input().value).toBe("oi @bia ");
    enter();
    expect(sent()).toEqual([expect.objectContaining({ content: "oi <@bia>" })]);
    expect(input().value).toBe("");
  });

  it("refuses a text over the limit with a short line, and keeps it", async () => {
    const { sent } = start();
    await settle();
    // Each mention grows into a longer token, so the limit holds for what would really be sent.
    const text = "@bia ".repeat(Math.ceil(MESSAGE_MAX / 5) - 10);
    type(text);
    enter();
    expect(sent()).toEqual([]);
    expect(screen.getByRole("alert").textContent).toMatch(/passou de 2000 caracteres/);
    expect(input().value).toBe(text);
  });

  it("sends the text with the reply and each file as a message of its own without it", async () => {
    const history = [
      { id: "m1", channelId, authorId: "bia", authorName: "Bia", content: "oi", createdAt: Date.now() },
    ];
    const { sent } = start(undefined, history);
    await settle();
    fireEvent.click(barButton("Responder"));
    expect(screen.getByText(/Respondendo a/)).toBeTruthy();
    let n = 0;
    upload.mockImplementation(async () => `http://127.0.0.1:8787/attachments/${channelId}/f${++n}.pdf`);
    fireEvent.change(document.querySelector('input[type="file"][multiple]')!, {
      target: { files: [file("a.pdf"), file("b.pdf"), file("c.pdf")] },
    });
    expect(screen.getByText("a.pdf e mais 2 arquivos")).toBeTruthy();
    type("segue");
    enter();
    await settle();
    expect(sent().map((d) => [d.content, d.replyToId])).toEqual([
      ["segue", "m1"],
      [expect.stringMatching(/f1\.pdf$/), undefined],
      [expect.stringMatching(/f2\.pdf$/), undefined],
      [expect.stringMatching(/f3\.pdf$/), undefined],
    ]);
    expect(screen.queryByRole("button", { name: "Remover anexo" })).toBeNull();
    expect(screen.queryByText(/Respondendo a/)).toBeNull();
  });

  it("keeps a file whose upload failed, with the error line", async () => {
    const { sent } = start();
    await settle();
    upload
      .mockRejectedValueOnce(new Error("falhou"))
      .mockResolvedValueOnce("http://127.0.0.1:8787/attachments/x/ok.pdf");
    fireEvent.change(document.querySelector('input[type="file"][multiple]')!, {
      target: { files: [file("ruim.pdf"), file("ok.pdf")] },
    });
    enter();
    await settle();
    expect(sent()).toHaveLength(1);
    expect(screen.getByText("ruim.pdf")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe(
      "Sem conexão — a mensagem não foi enviada. Tente de novo.",
    );
  });

  it("says in the service's words why it refused a file, and keeps it", async () => {
    start();
    await settle();
    upload.mockRejectedValueOnce(new ApiError(413, "too_large", "Arquivo grande demais (máx. 100 MB)."));
    fireEvent.change(document.querySelector('input[type="file"][multiple]')!, {
      target: { files: [file("grande.zip")] },
    });
    enter();
    await settle();
    expect(screen.getByText("grande.zip")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe("Arquivo grande demais (máx. 100 MB).");
  });

  it("puts a pasted image without a name in the box as Imagem colada", async () => {
    start();
    await settle();
    fireEvent.paste(input(), { clipboardData: { files: [file("", "image/png")] } });
    expect(screen.getByText("Imagem colada")).toBeTruthy();
    expect(document.querySelector('img[src="blob:preview"]')).not.toBeNull();
  });

  it("keeps the text and shows the line when there is no connection", async () => {
    const { env } = start();
    await settle();
    env.gateway.connected = false;
    type("oi");
    enter();
    expect(screen.getByRole("alert").textContent).toBe(
      "Sem conexão — a mensagem não foi enviada. Tente de novo.",
    );
    expect(input().value).toBe("oi");
  });
});

describe("messages", () => {
  const mine = {
    id: "m1",
    channelId,
    authorId: "me",
    authorName: "Eu",
    content: "minha",
    createdAt: Date.now(),
  };

  it("shows the author's photo as the member list now has it, not the one the message was sent with", async () => {
    const old = {
      id: "m2",
      channelId,
      authorId: bia.id,
      authorName: "Bia",
      authorImage: "/media/velha.webp",
      content: "oi",
      createdAt: 100,
    };
    const { env } = start(undefined, [old]);
    await settle();
    const photo = () => document.querySelector("img[src^='/media/']")?.getAttribute("src");
    // The member list knows Bia without a photo yet; the message's own copy is not what the list says.
    expect(photo()).toBeUndefined();
    const changed = {
      ...gatos,
      members: gatos.members.map((m) => (m.id === bia.id ? { ...m, image: "/media/nova.webp" } : m)),
    };
    act(() => env.gateway.deliver("serverUpdated", { server: changed }));
    expect(photo()).toBe("/media/nova.webp");
  });

  it("deletes from the context menu at once, and from the hover bar only after Apagar? Sim", async () => {
    const { deleted } = start(undefined, [mine]);
    await settle();
    fireEvent.click(barButton("Apagar"));
    expect(screen.getByText("Apagar?")).toBeTruthy();
    expect(deleted).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Sim" }));
    await settle();
    expect(deleted).toEqual(["m1"]);
    fireEvent.contextMenu(screen.getByText("minha"));
    screen.getByRole("menuitem", { name: "Apagar mensagem" }).focus();
    fireEvent.click(screen.getByRole("menuitem", { name: "Apagar mensagem" }));
    await settle();
    expect(deleted).toEqual(["m1", "m1"]);
    expect(document.activeElement).toBe(input());
  });

  it("copies the stored text, mention tokens included", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const content = `Oi <@${bia.id}> e <@ninguem>, que legal!`;
    start(undefined, [{ ...mine, content }]);
    await settle();
    fireEvent.contextMenu(screen.getByText(/que legal/));
    fireEvent.click(screen.getByRole("menuitem", { name: "Copiar texto" }));
    expect(writeText).toHaveBeenCalledWith(content);
  });

  it("opens the menu under the pointer at a UI scale other than 100 %", async () => {
    start(undefined, [mine]);
    await settle();
    setUiScale(1.25);
    try {
      fireEvent.contextMenu(screen.getByText("minha"), { clientX: 600, clientY: 400 });
      const menu = screen.getByRole("menu", { name: "Eu" });
      expect([menu.style.left, menu.style.top]).toEqual(["480px", "320px"]);
    } finally {
      setUiScale(1);
    }
  });

  it("keeps the text of an edit when the message turns into a group head", async () => {
    const at = Date.now() - 10 * 60_000;
    const history = [
      { ...mine, id: "m1", content: "primeira", createdAt: at },
      { ...mine, id: "m2", content: "segunda", createdAt: at + 60_000 },
    ];
    const { env } = start(undefined, history);
    await settle();
    fireEvent.contextMenu(screen.getByText("segunda"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Editar mensagem" }));
    const editor = () => screen.getByRole("textbox", { name: "Editar mensagem" }) as HTMLTextAreaElement;
    fireEvent.change(editor(), { target: { value: "segunda, corrigida" } });
    // The message above goes, so this one now heads its group.
    act(() => env.gateway.deliver("messageDelete", { channelId, messageId: "m1" }));
    await settle();
    expect(screen.queryByText("primeira")).toBeNull();
    expect(editor().value).toBe("segunda, corrigida");
  });

  it.each<[string, Partial<SessionApi>, () => void, string]>([
    [
      "edit",
      { editMessage: () => Promise.reject(new ApiError(403, "forbidden", "Você não pode editar isso.")) },
      () => {
        fireEvent.click(barButton("Editar"));
        const editor = screen.getByRole("textbox", { name: "Editar mensagem" });
        fireEvent.change(editor, { target: { value: "outra" } });
        fireEvent.keyDown(editor, { key: "Enter" });
      },
      "Você não pode editar isso.",
    ],
    [
      "deletion",
      {
        deleteMessage: () =>
          Promise.reject(new ApiError(0, "network", "Servidor fora do ar. Tente de novo.")),
      },
      () => {
        fireEvent.contextMenu(screen.getByText("minha"));
        fireEvent.click(screen.getByRole("menuitem", { name: "Apagar mensagem" }));
      },
      "Servidor fora do ar. Tente de novo.",
    ],
    [
      "pin, with no words from the service",
      { setPinned: () => Promise.reject(new Error("")) },
      () => {
        fireEvent.contextMenu(screen.getByText("minha"));
        fireEvent.click(screen.getByRole("menuitem", { name: "Fixar mensagem" }));
      },
      "Não deu certo.",
    ],
  ])("a refused %s says so under the composer", async (_, calls, act, line) => {
    start(undefined, [mine], calls);
    await settle();
    act();
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(line);
  });

  it("in the bot conversation Miau sends miau 🐾 as an ordinary message", async () => {
    const { sent } = start({ kind: "dm", other: { id: BOT_USER_ID, name: "Murvela" } });
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Miau" }));
    expect(sent()).toEqual([{ channelId: "d1", content: "miau 🐾", nonce: expect.any(String) }]);
  });
});

describe("inline editor", () => {
  it.each([
    ["Enter saves the text", (el: HTMLElement) => fireEvent.keyDown(el, { key: "Enter" }), ["save"]],
    ["leaving the input saves", (el: HTMLElement) => fireEvent.blur(el), ["save"]],
    [
      "Escape cancels, and the blur that follows saves nothing",
      (el: HTMLElement) => {
        fireEvent.keyDown(el, { key: "Escape" });
        fireEvent.blur(el);
      },
      ["cancel"],
    ],
  ])("%s", (_why, act, expected) => {
    const calls: string[] = [];
    render(
      <InlineEditor initial="oi" onSave={() => calls.push("save")} onCancel={() => calls.push("cancel")} />,
    );
    const el = screen.getByRole("textbox", { name: "Editar mensagem" });
    fireEvent.change(el, { target: { value: "oi editado" } });
    act(el);
    expect(calls).toEqual(expected);
  });
});

describe("pins", () => {
  const said = (id: string, over: Partial<Message> = {}): Message => ({
    id,
    channelId,
    authorId: "bia",
    authorName: "Bia",
    content: `texto ${id}`,
    createdAt: Date.now(),
    ...over,
  });

  it("are asked once on opening, not for new messages or edits of unpinned ones, and again for each pin change", async () => {
    const { env } = start(undefined, [said("m1"), said("m2", { pinnedAt: 5 })]);
    await settle();
    expect(getPins).toHaveBeenCalledTimes(1);
    act(() => {
      for (let i = 0; i < 20; i++) env.gateway.deliver("message", { message: said(`n${i}`) });
      env.gateway.deliver("messageUpdate", { message: said("m1", { content: "editada" }) });
    });
    await settle();
    expect(getPins).toHaveBeenCalledTimes(1);
    const changes: [string, () => void][] = [
      ["a pin", () => env.gateway.deliver("messageUpdate", { message: said("m1", { pinnedAt: 9 }) })],
      [
        "an edit of a pinned one",
        () => env.gateway.deliver("messageUpdate", { message: said("m2", { pinnedAt: 5, content: "nova" }) }),
      ],
      [
        "the deletion of a pinned one",
        () => env.gateway.deliver("messageDelete", { channelId, messageId: "m2" }),
      ],
      [
        "a change of a message not held",
        () => env.gateway.deliver("messageUpdate", { message: said("old", { pinnedAt: null }) }),
      ],
    ];
    for (const [i, [, change]] of changes.entries()) {
      act(change);
      await settle();
      expect(getPins).toHaveBeenCalledTimes(i + 2);
    }
    act(() => env.gateway.deliver("messageDelete", { channelId, messageId: "n3" }));
    await settle();
    expect(getPins).toHaveBeenCalledTimes(changes.length + 1);
  });

  it("are asked again when the popover opens", async () => {
    start(undefined, [said("m1")]);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Mensagens fixadas" }));
    await settle();
    expect(getPins).toHaveBeenCalledTimes(2);
  });
});
