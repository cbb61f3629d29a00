// The unread count in the document title and, inside the desktop shell, on the program's taskbar entry.
import { createImage } from "../../host/image.ts";
import { getCurrentWindow } from "../../host/window.ts";
import { platform } from "../platform/platform.ts";
import { ignoreFailure } from "../../core/failures.ts";

export const BADGE_SIZE = 32;
const BADGE_BYTES = BADGE_SIZE * BADGE_SIZE * 4;

type Canvas2d = Pick<
  CanvasRenderingContext2D,
  | "clearRect"
  | "beginPath"
  | "arc"
  | "fill"
  | "fillText"
  | "getImageData"
  | "fillStyle"
  | "font"
  | "textAlign"
  | "textBaseline"
>;

function pageCanvas(): Canvas2d | null {
  try {
    const canvas = document.createElement("canvas");
    canvas.width = BADGE_SIZE;
    canvas.height = BADGE_SIZE;
    return canvas.getContext("2d");
  } catch {
    return null;
  }
}

/** A red disc with the count in white, as RGBA rows; transparent where the page cannot draw. */
export function drawBadgeIcon(n: number, context: () => Canvas2d | null = pageCanvas): Uint8ClampedArray {
  const ctx = context();
  if (!ctx) return new Uint8ClampedArray(BADGE_BYTES);
  ctx.clearRect(0, 0, BADGE_SIZE, BADGE_SIZE);
  ctx.beginPath();
  ctx.arc(16, 16, 16, 0, Math.PI * 2);
  ctx.fillStyle = "#f23f43";
  ctx.fill();
  ctx.fillStyle = "#ffffff";
  ctx.font = `bold ${n >= 10 ? 17 : 21}px "Segoe UI", Arial, sans-serif`;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(String(n), 16, 17);
  return ctx.getImageData(0, 0, BADGE_SIZE, BADGE_SIZE).data;
}

export interface BadgeTarget {
  isDesktop: boolean;
  setTitle(title: string): void;
  setOverlayIcon(rgba: Uint8ClampedArray | null): Promise<void>;
  setBadgeCount(count: number | null): Promise<void>;
  draw(n: number): Uint8ClampedArray;
}

const pageTarget: BadgeTarget = {
  get isDesktop() {
    return platform.isDesktop;
  },
  setTitle: (title) => {
    document.title = title;
  },
  async setOverlayIcon(rgba) {
    const window = getCurrentWindow();
    if (!rgba) return window.setOverlayIcon(null);
    const image = await createImage(rgba, BADGE_SIZE, BADGE_SIZE);
    try {
      await window.setOverlayIcon(image);
    } finally {
      // The window keeps its own copy of the icon; the shell's handle can go.
      void image.close().catch(ignoreFailure("at worst the handle lives as long as the page"));
    }
  },
  setBadgeCount: (count) => getCurrentWindow().setBadgeCount(count),
  draw: (n) => drawBadgeIcon(n),
};

/** Applies the count, clamped to 0..99; the same value twice touches nothing the second time. */
export function createUnreadBadge(target: BadgeTarget) {
  let last: number | null = null;
  // The taskbar steps take turns, and a count that a newer one replaced before its turn is skipped: a quick
  // 5 → 0 must end at 0 even when drawing the 5 takes longer than clearing.
  let taskbar: Promise<void> = Promise.resolve();

  async function applyToTaskbar(n: number): Promise<void> {
    if (n !== last) return;
    try {
      await target.setOverlayIcon(n === 0 ? null : target.draw(n));
      try {
        await target.setBadgeCount(n === 0 ? null : n);
      } catch {
        // launchers without a badge: the overlay and the title carry the count
      }
    } catch {
      // the taskbar is decoration; the title already says it
    }
  }

  return function setUnreadBadge(count: number): Promise<void> {
    const n = Math.min(99, Math.max(0, Math.floor(Number.isFinite(count) ? count : 0)));
    if (n === last) return taskbar;
    last = n;
    target.setTitle(n > 0 ? `(${n}) Murvela` : "Murvela");
    if (!target.isDesktop) return Promise.resolve();
    taskbar = taskbar.then(() => applyToTaskbar(n));
    return taskbar;
  };
}

export const setUnreadBadge = createUnreadBadge(pageTarget);
