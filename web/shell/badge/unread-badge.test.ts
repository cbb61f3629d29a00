import { describe, expect, it, vi } from "vitest";
import { createUnreadBadge, drawBadgeIcon, type BadgeTarget } from "./unread-badge.ts";

function target(isDesktop: boolean, failOverlay = false) {
  const log: unknown[] = [];
  const t: BadgeTarget = {
    isDesktop,
    setTitle: (title) => void log.push(["title", title]),
    setOverlayIcon: async (rgba) => {
      log.push(["overlay", rgba ? "icon" : null]);
      if (failOverlay) throw new Error("sem barra de tarefas");
    },
    setBadgeCount: async (count) => {
      log.push(["badge", count]);
      throw new Error("sem selo");
    },
    draw: (n) => {
      log.push(["draw", n]);
      return new Uint8ClampedArray(4096);
    },
  };
  return { t, log };
}

describe("unread badge", () => {
  it("clamps to 0..99, clears at 0, and ignores a badge the desktop cannot show", async () => {
    const { t, log } = target(true);
    const set = createUnreadBadge(t);
    await set(150);
    await set(0);
    await set(7.9);
    expect(log).toEqual([
      ["title", "(99) Murvela"],
      ["draw", 99],
      ["overlay", "icon"],
      ["badge", 99],
      ["title", "Murvela"],
      ["overlay", null],
      ["badge", null],
      ["title", "(7) Murvela"],
      ["draw", 7],
      ["overlay", "icon"],
      ["badge", 7],
    ]);
  });

  it("touches nothing for the same value twice; the first call always applies", async () => {
    const { t, log } = target(true);
    const set = createUnreadBadge(t);
    await set(0);
    await set(0);
    await set(-3);
    expect(log).toEqual([
      ["title", "Murvela"],
      ["overlay", null],
      ["badge", null],
    ]);
  });

  it("ends at the last count when an earlier one is still being drawn", async () => {
    const shown: { overlay: string | null; badge: number | null } = { overlay: null, badge: null };
    let drawn = () => {};
    const slow: BadgeTarget = {
      isDesktop: true,
      setTitle: () => {},
      draw: () => new Uint8ClampedArray(4096),
      async setOverlayIcon(rgba) {
        // Making an image goes through the shell; clearing does not.
        if (rgba) await new Promise<void>((resolve) => (drawn = resolve));
        shown.overlay = rgba ? "icon" : null;
      },
      async setBadgeCount(count) {
        shown.badge = count;
      },
    };
    const set = createUnreadBadge(slow);
    const five = set(5);
    const zero = set(0);
    drawn();
    await Promise.all([five, zero]);
    expect(shown).toEqual({ overlay: null, badge: null });
  });

  it("sets only the title in a browser, and survives a failing taskbar", async () => {
    const browser = target(false);
    await createUnreadBadge(browser.t)(3);
    expect(browser.log).toEqual([["title", "(3) Murvela"]]);
    const broken = target(true, true);
    await expect(createUnreadBadge(broken.t)(4)).resolves.toBeUndefined();
    expect(broken.log.at(-1)).toEqual(["overlay", "icon"]);
  });
});

describe("badge icon", () => {
  function fakeContext() {
    const drawn: Record<string, unknown>[] = [];
    const ctx = {
      fillStyle: "",
      font: "",
      textAlign: "",
      textBaseline: "",
      clearRect: vi.fn(),
      beginPath: vi.fn(),
      arc: vi.fn(),
      fill: vi.fn(() => drawn.push({ fill: ctx.fillStyle })),
      fillText: vi.fn((text: string, x: number, y: number) =>
        drawn.push({ text, x, y, font: ctx.font, colour: ctx.fillStyle, baseline: ctx.textBaseline }),
      ),
      getImageData: vi.fn(() => ({ data: new Uint8ClampedArray(4096).fill(1) })),
    };
    return { ctx, drawn };
  }

  it.each([
    [99, 'bold 17px "Segoe UI", Arial, sans-serif'],
    [10, 'bold 17px "Segoe UI", Arial, sans-serif'],
    [7, 'bold 21px "Segoe UI", Arial, sans-serif'],
  ])("draws %i on a red disc in %s", (n, font) => {
    const { ctx, drawn } = fakeContext();
    const pixels = drawBadgeIcon(n, () => ctx as never);
    expect(ctx.arc).toHaveBeenCalledWith(16, 16, 16, 0, Math.PI * 2);
    expect(drawn).toEqual([
      { fill: "#f23f43" },
      { text: String(n), x: 16, y: 17, font, colour: "#ffffff", baseline: "middle" },
    ]);
    expect(pixels).toHaveLength(4096);
  });

  it("is 4096 transparent bytes without a drawing context", () => {
    const pixels = drawBadgeIcon(5, () => null);
    expect(pixels).toHaveLength(4096);
    expect(pixels.every((b) => b === 0)).toBe(true);
  });
});
