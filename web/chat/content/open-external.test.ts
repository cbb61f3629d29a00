import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { platform } from "../../shell/platform/platform.ts";
import { openExternalLink } from "./open-external.ts";
import { answerDialog, dialogHead, drainDialogs } from "./testing.ts";

const opened = vi.spyOn(platform, "openExternal").mockResolvedValue();
const tick = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  localStorage.clear();
  opened.mockClear();
});
afterEach(drainDialogs);

describe("openExternalLink", () => {
  it.each([
    ["the bare web domain", "https://murvela.app/x"],
    ["the www host", "https://WWW.murvela.app/x"],
    ["the web application", "https://app.murvela.app/"],
    ["the API host of this build on its port", "http://127.0.0.1:8787/convite"],
  ])("opens %s at once", async (_why, address) => {
    await openExternalLink(address);
    expect(opened).toHaveBeenCalledWith(address);
    expect(dialogHead()).toBeNull();
  });

  it.each([
    ["javascript:alert(1)"],
    ["data:text/html,<script>alert(1)</script>"],
    ["file:///etc/passwd"],
    ["não é"],
  ])("refuses %s without asking", async (address) => {
    await openExternalLink(address);
    expect(opened).not.toHaveBeenCalled();
    expect(dialogHead()).toBeNull();
  });

  it.each([
    ["another port of the API host", "http://127.0.0.1:9999/convite"],
    ["the API host under the other scheme's port", "https://127.0.0.1/convite"],
  ])("asks for %s", async (_why, address) => {
    const done = openExternalLink(address);
    await tick();
    expect(dialogHead()?.title).toBe("Abrir link externo?");
    answerDialog(false);
    await done;
    expect(opened).not.toHaveBeenCalled();
  });

  it.each([
    ["setup.exe", "⚠️ Arquivo executável"],
    ["fotos.zip", "Baixar arquivo?"],
  ])("asks the file card's question for an uploaded %s", async (name, title) => {
    const address = `http://127.0.0.1:8787/attachments/u1/${name}`;
    const done = openExternalLink(address);
    await tick();
    expect([dialogHead()?.title, dialogHead()?.message]).toEqual([
      title,
      expect.stringContaining(`"${name}"`),
    ]);
    answerDialog(true);
    await done;
    expect(opened).toHaveBeenCalledWith(address);
  });

  it("asks first, and cancelling opens nothing", async () => {
    const done = openExternalLink("https://exemplo.com.br/a");
    await tick();
    const head = dialogHead()!;
    expect(head.title).toBe("Abrir link externo?");
    expect(head.message).toBe(
      "Você vai sair da Murvela e abrir:\nhttps://exemplo.com.br/a\n\nLinks podem levar a golpes ou vírus — só abra se confiar em quem mandou.",
    );
    expect([head.confirmLabel, head.extraLabel]).toEqual(["Abrir", "Abrir e confiar em exemplo.com.br"]);
    answerDialog(false);
    await done;
    expect(opened).not.toHaveBeenCalled();
  });

  it("trusting a host opens its later links without asking", async () => {
    const first = openExternalLink("https://Exemplo.com.br/a");
    await tick();
    answerDialog("extra");
    await first;
    expect(JSON.parse(localStorage.getItem(PREF_KEYS.trustedLinkHosts)!)).toEqual(["exemplo.com.br"]);
    await openExternalLink("https://exemplo.com.br/b");
    expect(opened.mock.calls).toEqual([["https://Exemplo.com.br/a"], ["https://exemplo.com.br/b"]]);
  });

  it("counts an unreadable trusted list as empty", async () => {
    localStorage.setItem(PREF_KEYS.trustedLinkHosts, "{nem json");
    const done = openExternalLink("https://exemplo.com.br/a");
    await tick();
    expect(dialogHead()).not.toBeNull();
    answerDialog(true);
    await done;
    expect(opened).toHaveBeenCalledTimes(1);
  });
});
