// The drawings of the places' pieces: the dungeon's lights and guards, the trail's rocks and trees, the story's
// stones and gates, and the keepers' stands.
import type { FurnitureKind } from "../core/enums.ts";
import { shadeColor } from "../look/pixel-canvas.ts";
import { WOOD, IRON, WHITE, C, SWAY, type Drawing } from "./kind-paint.ts";

export const placeDrawings: Partial<Record<FurnitureKind, Drawing>> = {
  brazier(d) {
    const f = d.frame;
    d.line(C, C, 0, -6, 0, -4, -12, IRON).line(C, C, 0, 6, 0, 4, -12, IRON).line(C, C, 0, 0, 3, 0, -10, IRON);
    d.cyl(C, C, 12, 16, 8, 4, IRON, shadeColor(IRON, 0.15));
    d.ell(C, C, 16, 6, 3, f === 0 ? "#4a4654" : "#b8421f");
    if (f === 0) {
      d.px(C, C, 16, -2, 0, "#6c6878").px(C, C, 16, 2, -1, "#6c6878");
      d.px(C, C, 16, 0, -5, "#8b8f9c").px(C, C, 16, 1, -8, "#8b8f9c").px(C, C, 16, -1, -11, "#a9adb8");
      return;
    }
    const patterns = [
      [5, 8, 6],
      [7, 5, 9],
      [6, 9, 5],
    ][(f - 1) % 3];
    [-4, 0, 4].forEach((x, i) => {
      const h = patterns[i];
      for (let k = 0; k < h; k++) {
        const colour = k >= h - 3 ? "#ffd166" : "#f2703a";
        d.px(C, C, 16 + k, x, 0, colour);
        if (k < h - 3) d.px(C, C, 16 + k, x + 1, 0, colour).px(C, C, 16 + k, x - 1, 0, "#f2703a");
      }
    });
  },
  candelabra(d) {
    const f = d.frame;
    d.ell(C, C, 0, 5, 2, IRON);
    d.rect(C, C, 28, 0, 0, 1, 28, IRON);
    d.rect(C, C, 28, -8, 0, 17, 1, IRON);
    d.rect(C, C, 28, -8, -3, 1, 3, IRON).rect(C, C, 28, 8, -3, 1, 3, IRON);
    for (const [x, z] of [
      [-8, 31],
      [0, 34],
      [8, 31],
    ]) {
      d.rect(C, C, z, x - 1, 0, 3, z - 28, "#efe6d0");
      d.px(C, C, z, x, -1, f === 0 ? "#8b8f9c" : "#3a3440");
      if (f !== 0) {
        const tall = (x / 8 + f + 3) % 3;
        d.px(C, C, z, x, -2, "#f2903a").px(C, C, z, x, -3, "#ffd166");
        if (tall > 0) d.px(C, C, z, x + (tall === 1 ? -1 : 1), -4, "#ffd166");
        if (tall !== 1) d.px(C, C, z, x, -4, "#ffd166");
      }
    }
  },
  crystal(d) {
    d.box(0.3, 0.3, 0, 0.7, 0.7, 4, "#2b2f3a");
    const base = d.front ? "#b48cff" : "#6fe3ff";
    const light = shadeColor(base, 0.45);
    const dark = shadeColor(base, -0.35);
    for (const [x, half, h] of [
      [-5, 2, 12],
      [0, 3, 22],
      [5, 2, 15],
      [-2, 1, 8],
    ] as const) {
      for (let k = 0; k < h; k++) {
        const w = k > h - 3 ? Math.max(0, half - (k - (h - 3))) : half;
        for (let i = -w; i <= w; i++) d.px(C, C, 4 + k, x + i, 0, i === -w ? light : i === w ? dark : base);
      }
    }
  },
  banner(d) {
    d.rect(C, C, 0, -1, -48, 2, 48, IRON);
    d.rect(C, C, 44, -8, 0, 16, 1, "#d9b24a");
    const red = "#8e2238";
    for (let row = 0; row < 26; row++) {
      const fork = row > 20 ? row - 20 : 0;
      d.rect(C, C, 43 - row, -7, 0, 6 - fork, 1, red).rect(C, C, 43 - row, 1 + fork, 0, 6 - fork, 1, red);
      d.px(C, C, 43 - row, -1, 0, red).px(C, C, 43 - row, 0, 0, red);
    }
    d.ell(C, C, 34, 3, 3, "#d9b24a");
    d.ell(C, C, 34, 2, 2, red, 1, -1);
  },
  gargoyle(d) {
    const stone = "#6a6578";
    d.box(0.2, 0.2, 0, 0.8, 0.8, 8, shadeColor(stone, -0.18));
    d.tier(C, C, 18, -7, 4, 10, shadeColor(stone, -0.08)).tier(C, C, 18, 7, 4, 10, shadeColor(stone, -0.08));
    d.ell(C, C, 16, 6, 7, stone);
    d.ell(C, C, 28, 5, 4, stone);
    d.px(C, C, 32, -4, -1, stone)
      .px(C, C, 32, -4, -2, stone)
      .px(C, C, 32, 4, -1, stone)
      .px(C, C, 32, 4, -2, stone);
    if (d.front) d.px(C, C, 28, -2, 0, "#ff5a4d").px(C, C, 28, 2, 0, "#ff5a4d");
    d.rect(C, C, 10, -4, 0, 3, 2, shadeColor(stone, 0.12)).rect(
      C,
      C,
      10,
      2,
      0,
      3,
      2,
      shadeColor(stone, 0.12),
    );
  },
  chest(d) {
    const wood = "#4a3328";
    d.box(0.14, 0.3, 0, 0.86, 0.74, 10, wood);
    d.box(0.12, 0.28, 10, 0.88, 0.76, 14, shadeColor(wood, 0.12));
    if (d.front) {
      for (const u of [0.26, 0.74]) d.line3(u, 0.76, 1, u, 0.76, 13, "#d9b24a");
      d.rect(0.5, 0.76, 11, -1, 0, 3, 3, "#d9b24a").px(0.5, 0.76, 11, 0, 1, "#3a2a20");
    }
  },
  portal(d) {
    const stone = "#615c70";
    d.box(0.16, 0.36, 0, 0.84, 0.64, 3, shadeColor(stone, -0.1));
    d.ell(C, C, 24, 13, 20, stone);
    d.ell(C, C, 24, 10, 17, "#160d29");
    const spiral = ["#160d29", "#5b2fa8", "#b48cff", "#5b2fa8"];
    for (let k = 0; k < 7; k++) {
      const colour = spiral[(k + d.frame) % 4];
      d.ell(C, C, 24, Math.max(1, 9 - k), Math.max(1, 16 - 2 * k), colour);
    }
    d.ell(C, C, 24, 1, 2, "#f1e8ff");
    for (const [x, y] of [
      [0, -20],
      [-12, -6],
      [12, -6],
      [-9, 12],
      [9, 12],
    ]) {
      d.px(C, C, 24, x, y, "#6fe3ff");
    }
  },
  pine(d) {
    const s = SWAY[d.frame];
    d.box(0.44, 0.44, 0, 0.56, 0.56, 10, "#6b4528");
    for (let k = 0; k < 6; k++) {
      const dx = Math.round((s * k) / 3);
      d.tier(C, C, 9 + k * 8, dx, 15 - k * 2, 12, k % 2 ? "#255e3f" : "#2c6e49");
      d.px(C, C, 9 + k * 8, dx - 3, -4, "#3a8459").px(C, C, 9 + k * 8, dx + 2, -6, "#3a8459");
    }
  },
  boulder(d) {
    d.ell(C, C, 4, 11, 6, "#646977");
    d.ell(C, C, 7, 10, 6, "#7f8491");
    d.ell(C, C, 10, 6, 3, "#a2a7b3", -2);
    d.px(C, C, 4, -5, 0, "#4a8a55").px(C, C, 4, -4, 0, "#4a8a55").px(C, C, 4, 6, -1, "#4a8a55");
  },
  bush(d) {
    const s = SWAY[d.frame];
    d.ell(C, C, 6, 8, 5, "#35804c", -5 + s);
    d.ell(C, C, 6, 8, 5, "#3f8f55", 5 + s);
    d.ell(C, C, 10, 8, 6, "#4a9c5d", s);
    d.px(C, C, 10, -3 + s, -2, "#e76f8a")
      .px(C, C, 10, 4 + s, 1, "#e76f8a")
      .px(C, C, 10, 1 + s, -4, "#f2cf4a");
  },
  stump(d) {
    d.cyl(C, C, 0, 7, 8, 4, "#5a3a21", "#c9a26b");
    d.ell(C, C, 7, 5, 2, shadeColor("#c9a26b", -0.15));
    d.ell(C, C, 7, 3, 1, "#c9a26b");
    d.line(C, C, 0, -8, 1, -6, -3, "#6b4528").line(C, C, 0, 7, 1, 5, -3, "#6b4528");
  },
  watcher(d) {
    const stone = "#737a8c";
    d.box(0.14, 0.14, 0, 0.86, 0.86, 8, shadeColor(stone, -0.2));
    d.ell(C, C, 17, 7, 8, stone);
    d.ell(C, C, 31, 6, 5, stone);
    d.px(C, C, 36, -5, -1, stone).px(C, C, 36, -5, -2, stone).px(C, C, 36, -4, -1, stone);
    d.px(C, C, 36, 5, -1, stone).px(C, C, 36, 5, -2, stone).px(C, C, 36, 4, -1, stone);
    if (d.front) d.px(C, C, 31, -2, 0, "#9fb4ff").px(C, C, 31, 2, 0, "#9fb4ff");
    d.px(C, C, 17, -5, 4, "#4a8a55").px(C, C, 17, -4, 5, "#4a8a55").px(C, C, 8, 6, 4, "#4a8a55");
    if (d.frame === 0) {
      d.ell(0.78, 0.6, 9, 3, 1, "#c9ccd8");
      d.rect(0.78, 0.6, 9, -1, -1, 3, 1, "#f2903a").px(0.78, 0.6, 9, 2, -2, "#f2903a");
    }
  },
  notestone(d) {
    const stone = "#6c7385";
    d.box(0.24, 0.3, 0, 0.76, 0.7, 16, stone);
    d.box(0.32, 0.36, 16, 0.68, 0.62, 20, shadeColor(stone, 0.08));
    const glow = "#8ff0c8";
    d.rect(C, 0.7, 8, 1, -9, 1, 6, glow)
      .rect(C, 0.7, 8, 2, -9, 2, 1, glow)
      .rect(C, 0.7, 8, -1, -4, 2, 2, glow);
  },
  stonegate(d) {
    const stone = "#6c7385";
    d.box(0.04, 0.36, 0, 0.24, 0.64, 34, stone);
    d.box(0.76, 0.36, 0, 0.96, 0.64, 34, stone);
    d.box(0.02, 0.34, 34, 0.98, 0.66, 40, shadeColor(stone, 0.06));
    if (d.frame === 0) {
      d.box(0.24, 0.46, 0, 0.76, 0.54, 34, "#2b2f3a");
      for (const [u, z, colour] of [
        [0.36, 26, "#8ff0c8"],
        [0.5, 18, "#5fc9a3"],
        [0.64, 26, "#8ff0c8"],
        [0.5, 8, "#8ff0c8"],
      ] as const) {
        d.px(u, 0.54, z, 0, 0, colour)
          .px(u, 0.54, z + 1, 0, 0, colour)
          .px(u + 0.025, 0.54, z, 0, 0, colour);
      }
    } else {
      for (const u of [0.14, 0.86]) {
        for (const z of [10, 20, 28]) d.px(u, 0.64, z, 0, 0, "#8ff0c8").px(u, 0.64, z + 1, 0, 0, "#5fc9a3");
      }
    }
  },
  trailhead(d) {
    d.rect(C, C, 0, -1, -38, 2, 38, "#6b4528");
    d.rect(C, C, 34, -1, 0, 12, 5, WOOD)
      .px(C, C, 34, 11, -1, WOOD)
      .px(C, C, 34, 11, 5, WOOD)
      .px(C, C, 34, 12, 2, WOOD);
    d.rect(C, C, 34, 1, 2, 8, 1, shadeColor(WOOD, -0.3));
    d.rect(C, C, 26, -6, 0, 5, 1, "#6b4528");
    d.rect(C, C, 25, -6, 0, 1, 2, IRON);
    d.rect(C, C, 22, -8, 0, 5, 6, IRON).rect(C, C, 22, -7, 1, 3, 4, "#ffd98a");
  },
  cabinboard(d) {
    const post = "#6b4528";
    d.box(0.1, 0.46, 0, 0.18, 0.54, 30, post).box(0.82, 0.46, 0, 0.9, 0.54, 30, post);
    d.box(0.12, 0.47, 12, 0.88, 0.53, 30, "#e9dcc0");
    d.box(0.04, 0.4, 30, 0.96, 0.6, 33, "#c2553f");
    if (d.front) {
      for (const [u, colour] of [
        [0.24, "#c79a62"],
        [0.44, "#ecdcb0"],
        [0.64, "#34335a"],
      ] as const) {
        for (let i = 0; i < 6; i++) for (let z = 17; z < 26; z++) d.px(u + i * 0.025, 0.53, z, 0, 0, colour);
      }
    }
  },
  shopstall(d) {
    const post = "#6b4528";
    d.box(0.1, 0.1, 0, 0.18, 0.18, 32, post).box(0.82, 0.1, 0, 0.9, 0.18, 32, post);
    d.box(0.1, 0.46, 0, 0.9, 0.9, 12, WOOD);
    d.box(0.04, 0.04, 32, 0.96, 0.6, 35, "#d9534f");
    for (let i = 0; i <= 36; i++) {
      if (Math.floor(i / 4) % 2 === 0) continue;
      for (let j = 0; j <= 22; j++) d.px(0.04 + i / 40, 0.04 + j / 40, 35, 0, 0, WHITE);
      for (let z = 32; z < 35; z++) d.px(0.04 + i / 40, 0.6, z, 0, 0, shadeColor(WHITE, -0.2));
    }
    d.ell(0.3, 0.68, 13, 3, 1, "#d9a441");
    d.rect(0.52, 0.68, 12, -1, -3, 3, 3, "#b5613c").ell(0.52, 0.68, 16, 2, 2, "#4fb46a");
    d.ell(0.74, 0.68, 13, 1, 1, "#f2cf4a");
  },
  signpost(d) {
    d.rect(C, C, 0, -1, -40, 2, 40, "#6b4528");
    d.rect(C, C, 35, 1, 0, 11, 5, "#e9c46a")
      .px(C, C, 35, 12, 2, "#e9c46a")
      .rect(C, C, 35, 12, 1, 1, 3, "#e9c46a");
    d.rect(C, C, 27, -12, 0, 11, 5, "#8fc7a0").rect(C, C, 27, -13, 1, 1, 3, "#8fc7a0");
  },
  darkthrone(d) {
    const stone = "#4a4363";
    const gold = "#d9b24a";
    d.box(0.14, 0.04, 0, 0.86, 0.24, 40, stone);
    d.box(0.26, 0.07, 40, 0.74, 0.21, 48, stone);
    d.box(0.38, 0.1, 48, 0.62, 0.18, 53, stone);
    d.box(0.26, 0.24, 0, 0.74, 0.86, 9, "#9a2740");
    d.box(0.08, 0.24, 0, 0.26, 0.86, 15, stone);
    d.box(0.74, 0.24, 0, 0.92, 0.86, 15, stone);
    for (const z of [20, 39]) d.line3(0.14, 0.24, z, 0.86, 0.24, z, gold);
    d.line3(0.26, 0.21, 47, 0.74, 0.21, 47, gold);
    if (d.front) {
      d.ell(C, 0.24, 30, 1, 2, "#b48cff");
      d.px(0.3, 0.24, 30, 0, 0, "#6fe3ff").px(0.7, 0.24, 30, 0, 0, "#6fe3ff");
    }
  },
};
