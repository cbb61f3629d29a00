import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_ACCENT, applyAccent, currentAccent, rgbTriplet, setAccent } from "./accent.ts";
import {
  chatBackgroundDim,
  chatBackgroundOf,
  hasChatBackgroundOverride,
  setChatBackground,
  setChatBackgroundDim,
} from "./chat-background.ts";
import { blockStorage } from "../prefs/storage-testing.ts";
import { currentUiScale, handleUiZoomKey, setUiScale, stepUiScale } from "./ui-scale.ts";
import { pagePoint, pageRect, viewportSize, windowPoint } from "../ui/page-geometry.ts";
import { applyUiStyle, currentUiStyle, setPerformanceMode, setUiStyle } from "./ui-style.ts";

const root = document.documentElement;

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  for (const name of ["data-version", "data-transparency", "data-motion"]) root.removeAttribute(name);
  root.removeAttribute("style");
});

describe("UI style", () => {
  it.each([
    [null, "aurora"],
    ["nevoa", "nevoa"],
    ["aurora", "aurora"],
    ["Nevoa", "aurora"],
    ["v1", "aurora"],
  ])("stored %j reads as %j", (stored, id) => {
    if (stored !== null) localStorage.setItem("dravo.uiVersion", stored);
    expect(currentUiStyle()).toBe(id);
  });

  it("sets the root's style, scheme and background, marks the choice and tells the views", () => {
    const seen = vi.fn();
    window.addEventListener("dravo:ui-version", seen);
    setUiStyle("nevoa");
    window.removeEventListener("dravo:ui-version", seen);
    expect(root.getAttribute("data-version")).toBe("nevoa");
    expect(root.style.colorScheme).toBe("light");
    expect(localStorage.getItem("dravo.uiVersionChosen")).toBe("1");
    expect((seen.mock.calls[0][0] as CustomEvent).detail).toBe("nevoa");
  });

  it("lets performance mode switch off both transparency and motion, and removes them again", () => {
    setPerformanceMode(true);
    expect(root.getAttribute("data-transparency")).toBe("reduce");
    expect(root.getAttribute("data-motion")).toBe("off");
    setPerformanceMode(false);
    expect(localStorage.getItem("dravo.performance")).toBeNull();
    expect(root.hasAttribute("data-transparency")).toBe(false);
    localStorage.setItem("dravo.motionOff", "1");
    applyUiStyle();
    expect(root.hasAttribute("data-transparency")).toBe(false);
    expect(root.getAttribute("data-motion")).toBe("off");
  });
});

describe("accent", () => {
  it.each([
    [null, DEFAULT_ACCENT],
    ["#22C55E", "#22C55E"],
    ["#22c55e", "#22c55e"],
    ["22c55e", DEFAULT_ACCENT],
    ["#22c55", DEFAULT_ACCENT],
    ["red", DEFAULT_ACCENT],
  ])("stored %j reads as %j", (stored, colour) => {
    if (stored !== null) localStorage.setItem("dravo.accent", stored);
    expect(currentAccent()).toBe(colour);
  });

  it("stores a custom colour and its tint triplet, and drops both for the default", () => {
    root.style.setProperty("--color-accent", "#000000");
    setAccent("#60a5fa");
    expect(localStorage.getItem("dravo.accent")).toBe("#60a5fa");
    expect(root.style.getPropertyValue("--accent-custom")).toBe("#60a5fa");
    expect(root.style.getPropertyValue("--accent-custom-rgb")).toBe("96 165 250");
    // each style's own bounded colour, for an engine without relative colours
    expect(root.style.getPropertyValue("--accent-aurora")).toBe("#60a5fa");
    expect(root.style.getPropertyValue("--accent-nevoa")).toBe("#377bcd");
    expect(root.style.getPropertyValue("--accent-nevoa-rgb")).toBe("55 123 205");
    expect(root.style.getPropertyValue("--color-accent")).toBe("");
    setAccent(DEFAULT_ACCENT);
    expect(localStorage.getItem("dravo.accent")).toBeNull();
    expect(root.style.getPropertyValue("--accent-custom")).toBe("");
    expect(root.style.getPropertyValue("--accent-custom-rgb")).toBe("");
    expect(root.style.getPropertyValue("--accent-nevoa")).toBe("");
  });

  it("keeps the default tints for a colour the picker could not have produced", () => {
    applyAccent("rgb(1, 2, 3)");
    expect(root.style.getPropertyValue("--accent-custom")).toBe("rgb(1, 2, 3)");
    expect(root.style.getPropertyValue("--accent-custom-rgb")).toBe("");
    expect(rgbTriplet("#0a0B0c")).toBe("10 11 12");
  });
});

describe("UI scale", () => {
  it.each([
    [null, 1],
    ["0.9", 0.9],
    ["1.25", 1.25],
    ["1.2", 1],
    ["", 1],
    ["abc", 1],
  ])("stored %j reads as %j", (stored, scale) => {
    if (stored !== null) localStorage.setItem("dravo.uiScale", stored);
    expect(currentUiScale()).toBe(scale);
  });

  it("steps through the scales and stops at both ends", () => {
    setUiScale(1.25);
    expect(stepUiScale(1)).toBe(1.25);
    expect(stepUiScale(-1)).toBe(1.1);
    setUiScale(0.9);
    expect(stepUiScale(-1)).toBe(0.9);
    expect(localStorage.getItem("dravo.uiScale")).toBe("0.9");
    expect(root.style.getPropertyValue("zoom")).toBe("0.9");
    expect(root.style.getPropertyValue("--ui-scale")).toBe("0.9");
  });

  it.each([
    [1.1, { key: "=", ctrlKey: true }, 1.25, true],
    [1.1, { key: "+", ctrlKey: true }, 1.25, true],
    [1.1, { key: "-", ctrlKey: true }, 1, true],
    [1.25, { key: "0", ctrlKey: true }, 1, true],
    [1.1, { key: "-", ctrlKey: true, altKey: true }, 1.1, false],
    [1.1, { key: "-", metaKey: true }, 1.1, false],
    [1.1, { key: "k", ctrlKey: true }, 1.1, false],
  ])("at %d the key %j gives %d (handled: %s)", (from, init, to, handled) => {
    setUiScale(from);
    const event = new KeyboardEvent("keydown", { ...init, cancelable: true });
    expect(handleUiZoomKey(event)).toBe(handled);
    expect(event.defaultPrevented).toBe(handled);
    expect(currentUiScale()).toBe(to);
  });

  it("measures the viewport in the page's own units", () => {
    setUiScale(1.25);
    expect(viewportSize().width).toBeCloseTo(window.innerWidth / 1.25);
  });

  it.each([0.9, 1, 1.1, 1.25])(
    "at %d takes a pointer's window pixels into the page's units and back",
    (scale) => {
      setUiScale(scale);
      const at = pagePoint({ x: 500, y: 300 });
      expect(at.x).toBeCloseTo(500 / scale);
      expect(at.y).toBeCloseTo(300 / scale);
      expect(windowPoint(at).x).toBeCloseTo(500);
    },
  );

  // A box that sits at 100 page pixels from the left, 40 wide, as either kind of engine reports it.
  it.each([
    ["in window pixels (newer engines)", true],
    ["in the page's units (the desktop engine)", false],
  ])("reads an element's box reported %s in the page's units", (_, zoomedBoxes) => {
    setUiScale(1.25);
    const k = zoomedBoxes ? 1.25 : 1;
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const width = this.style.width === "100px" ? 100 : 40;
      const left = this.style.width === "100px" ? 0 : 100;
      return new DOMRect(left * k, 20 * k, width * k, 10 * k);
    });
    const box = pageRect(document.createElement("div"));
    expect(box.left).toBeCloseTo(100);
    expect(box.top).toBeCloseTo(20);
    expect(box.right).toBeCloseTo(140);
    expect(box.height).toBeCloseTo(10);
  });
});

describe("chat background", () => {
  it("prefers a conversation's own choice, where none means no background at all", () => {
    setChatBackground("https://cdn.example/geral.webp", null);
    setChatBackground("none", "c1");
    setChatBackground("https://cdn.example/c2.webp", "c2");
    expect(chatBackgroundOf("c1")).toBeNull();
    expect(chatBackgroundOf("c2")).toBe("https://cdn.example/c2.webp");
    expect(chatBackgroundOf("c3")).toBe("https://cdn.example/geral.webp");
    expect(hasChatBackgroundOverride("c1")).toBe(true);
    setChatBackground(null, "c1");
    expect(hasChatBackgroundOverride("c1")).toBe(false);
    setChatBackground("none", null);
    expect(chatBackgroundOf(null)).toBeNull();
  });

  it.each([
    [null, 0.65],
    ["0.1", 0.65],
    ["0.2", 0.2],
    ["0.95", 0.95],
    ["0.96", 0.65],
    ["escuro", 0.65],
  ])("darkening %j reads as %d", (stored, dim) => {
    if (stored !== null) localStorage.setItem("dravo.chatBgDim", stored);
    expect(chatBackgroundDim()).toBe(dim);
  });

  it("announces every change to the open views", () => {
    const seen = vi.fn();
    window.addEventListener("dravo:chatbg", seen);
    setChatBackgroundDim(0.5);
    setChatBackground(null, null);
    window.removeEventListener("dravo:chatbg", seen);
    expect(seen).toHaveBeenCalledTimes(2);
  });
});

describe("blocked storage", () => {
  it("reads defaults and never throws when storage refuses", () => {
    const stored: [string, string][] = [
      ["dravo.uiVersion", "nevoa"],
      ["dravo.accent", "#60a5fa"],
      ["dravo.uiScale", "1.2"],
      ["dravo.chatBgDim", "0.2"],
    ];
    for (const [key, value] of stored) localStorage.setItem(key, value);
    blockStorage();
    expect(currentUiStyle()).toBe("aurora");
    expect(currentAccent()).toBe(DEFAULT_ACCENT);
    expect(currentUiScale()).toBe(1);
    expect(chatBackgroundDim()).toBe(0.65);
    expect(() => setUiScale(1.1)).not.toThrow();
    expect(root.style.getPropertyValue("zoom")).toBe("1.1");
    expect(() => setChatBackground("none", null)).not.toThrow();
  });
});
