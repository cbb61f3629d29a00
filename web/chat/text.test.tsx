import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { platform } from "../shell/platform/platform.ts";
import { dialogHead, drainDialogs } from "./content/testing.ts";
import { LinkifiedText } from "./LinkifiedText.tsx";
import { MentionText } from "./MentionText.tsx";
import { MessageText } from "./MessageText.tsx";

const names: Record<string, string> = { "u-ana": "Ana", "u-bia": "Bia" };
const resolve = (id: string) => names[id];

afterEach(() => {
  cleanup();
  drainDialogs();
});

describe("MentionText", () => {
  it("draws tokens as chips with current names, the own one solid and unknown people as alguém", () => {
    render(<MentionText text="oi <@u-ana>, <@u-bia> e <@u-zz>" resolveName={resolve} ownUserId="u-bia" />);
    const own = screen.getByTitle("Você foi marcado");
    expect(own.textContent).toBe("@Bia");
    expect(own.className).toMatch(/\bbg-accent\b/);
    expect(screen.getByText("@Ana").className).not.toMatch(/\bbg-accent\b/);
    expect(screen.getByText("@alguém")).toBeTruthy();
  });

  it("with an action, a chip is a button that reports the user and the click position", () => {
    const onMention = vi.fn();
    render(<MentionText text="<@u-zz>" resolveName={resolve} ownUserId={null} onMention={onMention} />);
    fireEvent.click(screen.getByTitle("Ver perfil de alguém"), { clientX: 10, clientY: 20 });
    expect(onMention).toHaveBeenCalledWith("u-zz", 10, 20);
  });
});

describe("LinkifiedText", () => {
  it("leaves the full stop after the link as text, and a click asks before anything opens", async () => {
    const opened = vi.spyOn(platform, "openExternal").mockResolvedValue();
    const { container } = render(<LinkifiedText text="veja https://exemplo.com.br/a." />);
    const link = screen.getByRole("link");
    expect(link.textContent).toBe("https://exemplo.com.br/a");
    expect(link.getAttribute("title")).toBe("https://exemplo.com.br/a");
    expect(container.textContent).toBe("veja https://exemplo.com.br/a.");
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    await act(async () => void link.dispatchEvent(click));
    expect(click.defaultPrevented).toBe(true);
    expect(dialogHead()?.title).toBe("Abrir link externo?");
    expect(opened).not.toHaveBeenCalled();
  });
});

describe("MessageText", () => {
  it.each([
    [123, true],
    [null, false],
  ])("an edited time of %s shows (editado): %s", (editedAt, shown) => {
    render(<MessageText text="oi" editedAt={editedAt} resolveName={resolve} ownUserId={null} />);
    expect(screen.queryByText("(editado)") !== null).toBe(shown);
  });
});
