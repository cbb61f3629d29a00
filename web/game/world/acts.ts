// The tool a cat holds while it works at a piece, and the particles of the work, drawn beside its front paw.
import type { ActKind } from "../core/enums.ts";
import { OUTLINE } from "../look/palette.ts";
import type { Point } from "../render/iso.ts";
import type { Facing } from "./motion.ts";

const tools: Record<ActKind, { colour: string; particle: string | null }> = {
  water: { colour: "#8fa3c2", particle: "#6cc3f5" },
  plant: { colour: "#b98a52", particle: "#6b4528" },
  feed: { colour: "#e9c46a", particle: "#f2cf4a" },
  cook: { colour: "#d5dae4", particle: null },
  harvest: { colour: "#b98a52", particle: "#f2cf4a" },
  serve: { colour: "#f3efe6", particle: "#f2cf4a" },
};

export function drawActTool(
  ctx: CanvasRenderingContext2D,
  centre: Point,
  kind: ActKind,
  facing: Facing,
  now: number,
): void {
  const side = facing === "sw" || facing === "nw" ? -1 : 1;
  const x = Math.round(centre.x) + side * 8;
  const y = Math.round(centre.y) - 8;
  const tool = tools[kind];
  const swing = kind === "cook" ? Math.round(2 * Math.sin(now / 130)) : 0;
  ctx.fillStyle = OUTLINE;
  ctx.fillRect(x - 3, y - 3 + swing, 6, 5);
  ctx.fillStyle = tool.colour;
  ctx.fillRect(x - 2, y - 2 + swing, 4, 3);
  if (!tool.particle) return;
  ctx.fillStyle = tool.particle;
  if (kind === "harvest" || kind === "serve") {
    const up = Math.floor(now / 160) % 2;
    ctx.fillRect(x, y - 6 - up, 1, 1);
    return;
  }
  for (let k = 0; k < 3; k++) {
    const f = (((now / 380 + k / 3) % 1) + 1) % 1;
    ctx.fillRect(x + side * (2 + Math.round(f * 3)), y + 1 + Math.round(f * 6), 1, 1);
  }
}
