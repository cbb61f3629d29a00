// The dungeon's exit gate in the back wall: shut and dark, or open and glowing with an arrow bouncing over it.
import { cabinLayouts } from "../../core/catalogues.ts";
import type { FightScene } from "./scene.ts";

const GATE_HEIGHT = 38;

export function drawGate(ctx: CanvasRenderingContext2D, scene: FightScene, gate: "open" | "shut"): void {
  const now = scene.now;
  const g = scene.geometry;
  const gx = Math.floor(cabinLayouts[g.layout].cols / 2);
  const base = g.project(gx, 0);
  const pulse = 0.6 + 0.4 * Math.sin(now / 240);
  for (let i = 0; i < 16; i++) {
    const x = Math.round(base.x) + i;
    const bottom = Math.round(base.y + i / 2);
    const u = (i - 7.5) / 7.5;
    const height = Math.round(GATE_HEIGHT - 8 * u * u);
    const edge = i === 0 || i === 15;
    ctx.fillStyle = "#3d3946";
    ctx.fillRect(x, bottom - height - 1, 1, edge ? height + 1 : 2);
    if (edge) continue;
    if (gate === "open") {
      ctx.fillStyle = "#2a1a4a";
      ctx.fillRect(x, bottom - height + 1, 1, height - 1);
      ctx.globalAlpha = pulse;
      ctx.fillStyle = i >= 5 && i <= 10 ? "#f4ecff" : "#b48cff";
      ctx.fillRect(x, bottom - height + 4, 1, height - 5);
      ctx.globalAlpha = 1;
    } else {
      ctx.fillStyle = i % 3 === 0 ? "#7d7a8c" : "#120f1a";
      ctx.fillRect(x, bottom - height + 1, 1, height - 1);
    }
  }
  if (gate === "open") {
    const bounce = Math.round(2 * Math.abs(Math.sin(now / 200)));
    const ax = Math.round(base.x) + 8;
    const ay = Math.round(base.y) + 4 - GATE_HEIGHT - 10 - bounce;
    ctx.fillStyle = "#1c1622";
    ctx.fillRect(ax - 4, ay - 1, 8, 1);
    for (let r = 0; r < 4; r++) ctx.fillRect(ax - 4 + r, ay + r, 8 - 2 * r, 1);
    ctx.fillStyle = "#f4ecff";
    ctx.fillRect(ax - 3, ay, 6, 1);
    ctx.fillStyle = "#b48cff";
    for (let r = 1; r < 3; r++) ctx.fillRect(ax - 3 + r, ay + r, 6 - 2 * r, 1);
  }
}
