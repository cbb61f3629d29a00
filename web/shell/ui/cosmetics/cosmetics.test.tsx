import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AvatarFrame, CardFrameEmoji, cardFrameStyle } from "./AvatarFrame.tsx";
import {
  avatarFrames,
  emojiPlacement,
  findAvatarFrame,
  findBadge,
  findCardFrame,
  frameUnlocked,
  knownBadges,
} from "./cosmetics.ts";

afterEach(cleanup);

const hostile = ["constructor", "__proto__", "toString", "hasOwnProperty", "valueOf", "", "NONE", "cats "];

describe("catalogue lookups", () => {
  it("finds no row for ids that are only names of object internals or near misses", () => {
    for (const id of [...hostile, null, undefined]) {
      expect(findAvatarFrame(id)).toBeNull();
      expect(findBadge(id)).toBeNull();
      expect(findCardFrame(id)).toBeNull();
    }
    expect(knownBadges(["__proto__", "ceo", "constructor", "sumiu", "vip"]).map((b) => b.id)).toEqual([
      "ceo",
      "vip",
    ]);
  });

  it("draws the bare avatar and no card frame for hostile or unknown ids", () => {
    for (const id of [...hostile, "none", "retirada"]) {
      const { container } = render(
        <AvatarFrame id={id} size={40}>
          <img alt="foto" />
        </AvatarFrame>,
      );
      expect(container.innerHTML).toBe('<img alt="foto">');
      expect(cardFrameStyle(id)).toBeUndefined();
      expect(render(<CardFrameEmoji id={id} />).container.innerHTML).toBe("");
      cleanup();
    }
  });

  it("writes the black cat of the black-and-white frame as cat, joiner, black square", () => {
    expect(findAvatarFrame("cats-bw")?.emojis?.[0]).toBe("\u{1F408}\u200D\u2B1B");
    expect(avatarFrames.map((f) => f.emojis?.length ?? 0).filter((n) => n !== 0 && n !== 8)).toEqual([]);
  });

  it("opens badge frames to their holders and to the CEO only", () => {
    const crown = findAvatarFrame("crown")!;
    expect(frameUnlocked(crown, [])).toBe(false);
    expect(frameUnlocked(crown, ["beta"])).toBe(false);
    expect(frameUnlocked(findCardFrame("beta")!, ["beta"])).toBe(true);
    expect(frameUnlocked(findCardFrame("vip")!, ["ceo"])).toBe(true);
    expect(frameUnlocked(findAvatarFrame("fire")!, [])).toBe(true);
  });
});

describe("drawing the frames", () => {
  it("places eight emojis clockwise from the top, at size 96 at 59.52 px in 23 px type, never under 9 px", () => {
    const top = emojiPlacement(0, 8, 96);
    expect(top.dx).toBeCloseTo(0);
    expect(top.dy).toBeCloseTo(-59.52);
    expect(top.fontSize).toBe(23);
    const right = emojiPlacement(2, 8, 96);
    expect(right.dx).toBeCloseTo(59.52);
    expect(emojiPlacement(0, 8, 24).fontSize).toBe(9);
    const { container } = render(
      <AvatarFrame id="stars" size={96}>
        <span />
      </AvatarFrame>,
    );
    const emojis = [...container.querySelectorAll<HTMLElement>("[data-frame-emoji]")];
    expect(emojis.map((e) => e.textContent)).toEqual(["⭐", "✨", "⭐", "✨", "⭐", "✨", "⭐", "✨"]);
    expect(emojis[0].style.left).toBe("48px");
    expect(emojis[0].style.fontSize).toBe("23px");
  });

  it("draws the rainbow as a band alone and the neon as its ring", () => {
    const rainbow = render(
      <AvatarFrame id="rainbow" size={80}>
        <span />
      </AvatarFrame>,
    ).container;
    expect(rainbow.querySelector("[data-frame-band]")).not.toBeNull();
    expect(rainbow.querySelector("[data-frame-ring]")).toBeNull();
    cleanup();
    const neon = render(
      <AvatarFrame id="neon" size={80}>
        <span />
      </AvatarFrame>,
    ).container;
    expect(neon.querySelector<HTMLElement>("[data-frame-ring]")?.style.boxShadow).toContain(
      "var(--color-accent)",
    );
  });

  it("paints a card frame's gradient in the border and its glow as the shadow", () => {
    const style = cardFrameStyle("ceo")!;
    expect(style.border).toBe("2px solid transparent");
    expect(String(style.background)).toContain("padding-box");
    expect(String(style.background)).toContain("#f8d47a");
    expect(style.boxShadow).toBe("0 0 18px rgba(244, 196, 88, 0.35)");
    expect(render(<CardFrameEmoji id="ceo" />).container.textContent).toBe("👑");
  });
});
