import { describe, expect, it } from "vitest";
import { clampOffset, cropViewport, displayedSize, outputPlan, wheelZoom } from "./crop-geometry.ts";

describe("cropper geometry", () => {
  const wide = { width: 1000, height: 500 };

  it("covers a square viewport with a wide picture by its height, and drags it only sideways, 160 px at most", () => {
    const view = cropViewport(1, 1280);
    expect(view).toEqual({ width: 320, height: 320 });
    const shown = displayedSize(wide, view, 1);
    expect(shown.width / wide.width).toBeCloseTo(0.64);
    expect(shown.height).toBeCloseTo(320);
    expect(clampOffset({ x: 999, y: 999 }, shown, view)).toEqual({ x: 160, y: 0 });
    expect(clampOffset({ x: -999, y: -5 }, shown, view)).toEqual({ x: -160, y: 0 });
  });

  it("pulls the picture back to cover the viewport when zooming out after a drag to the edge", () => {
    const view = cropViewport(1, 1280);
    const zoomed = displayedSize(wide, view, 2);
    const dragged = clampOffset({ x: 999, y: 999 }, zoomed, view);
    expect(dragged).toEqual({ x: 480, y: 160 });
    expect(clampOffset(dragged, displayedSize(wide, view, 1), view)).toEqual({ x: 160, y: 0 });
  });

  it("narrows the viewport on a small window but keeps the output size", () => {
    const view = cropViewport(1, 300);
    expect(view).toEqual({ width: 220, height: 220 });
    const plan = outputPlan(256, 1, view, displayedSize(wide, view, 1), { x: 0, y: 0 });
    expect(plan.canvas).toEqual({ width: 256, height: 256 });
    expect(plan.draw.height).toBeCloseTo(256);
    expect(plan.draw.x).toBeCloseTo(-(512 - 256) / 2);
    const banner = cropViewport(3, 300);
    expect(banner).toEqual({ width: 220, height: 73 });
    expect(outputPlan(1200, 3, banner, displayedSize(wide, banner, 1), { x: 0, y: 0 }).canvas).toEqual({
      width: 1200,
      height: 400,
    });
  });

  it("draws the dragged framing: an offset to the right shows the picture's left side", () => {
    const view = cropViewport(1, 1280);
    const shown = displayedSize(wide, view, 1);
    const plan = outputPlan(256, 1, view, shown, { x: 160, y: 0 });
    expect(plan.draw.x).toBeCloseTo(0);
    expect(plan.draw.width).toBeCloseTo(640 * 0.8);
  });

  it("keeps the wheel's zoom between 1 and 4", () => {
    expect(wheelZoom(1, 120)).toBe(1);
    expect(wheelZoom(1, -120)).toBeCloseTo(1.15);
    expect(wheelZoom(3.95, -1)).toBe(4);
    expect(wheelZoom(2, 0)).toBe(2);
  });
});
