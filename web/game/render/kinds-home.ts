// The drawings of the cabin's pieces: furniture, plants and gardens, the festive pieces, pets' things and
// instruments.
import type { FurnitureKind } from "../core/enums.ts";
import { shadeColor } from "../look/pixel-canvas.ts";
import type { Drawer } from "./drawer.ts";
import { WOOD, IRON, WHITE, C, SWAY, type Drawing } from "./kind-paint.ts";

/** A pot's or garden's plant by growth stage: 1 sprout, 2 leaves, 3 in bloom (flower or fruit). */
function growth(d: Drawer, u: number, v: number, z: number, stage: number, bloom: string): void {
  if (stage <= 0) return;
  const stem = "#3f9d5a";
  d.rect(u, v, z, 0, -2, 1, 2, stem);
  if (stage === 1) {
    d.px(u, v, z, 1, -2, "#58c477");
    return;
  }
  d.rect(u, v, z, 0, -5, 1, 3, stem);
  d.px(u, v, z, -1, -4, "#4fb46a")
    .px(u, v, z, -2, -4, "#4fb46a")
    .px(u, v, z, 1, -3, "#58c477")
    .px(u, v, z, 2, -3, "#58c477");
  if (stage >= 3) {
    d.ell(u, v, z, 1, 1, bloom, 0, -7);
    d.px(u, v, z, 0, -7, shadeColor(bloom, 0.4));
  }
}

/** Rope wound round a post every 3 px, on its two visible faces. */
function ropeRings(d: Drawer, uA: number, vA: number, uB: number, vB: number, z0: number, z1: number): void {
  for (let z = z0; z < z1; z += 3)
    d.line3(uA, vB, z, uB, vB, z, "#8f6736").line3(uB, vA, z, uB, vB, z, "#8f6736");
}

export const homeDrawings: Partial<Record<FurnitureKind, Drawing>> = {
  sofa(d) {
    const c = "#3f8f8a";
    d.box(0.06, 0.04, 0, 0.94, 0.3, 17, c);
    d.box(0.06, 0.3, 0, 0.94, 0.94, 7, shadeColor(c, 0.12));
    d.line3(0.5, 0.34, 7, 0.5, 0.9, 7, shadeColor(c, -0.1));
  },
  armchair(d) {
    const c = "#c2553f";
    d.box(0.12, 0.06, 0, 0.88, 0.3, 17, c);
    d.box(0.22, 0.3, 0, 0.78, 0.92, 7, shadeColor(c, 0.12));
    d.box(0.06, 0.3, 0, 0.22, 0.92, 11, c);
    d.box(0.78, 0.3, 0, 0.94, 0.92, 11, c);
  },
  cushion(d) {
    d.box(0.16, 0.16, 0, 0.84, 0.84, 3, "#d9a441");
    d.px(C, C, 3, 0, 0, "#b5842c");
  },
  bed(d) {
    d.box(0.05, 0.05, 0, 0.95, 0.95, 5, "#7d6bd6");
    d.box(0.05, 0.05, 5, 0.95, 0.2, 9, shadeColor("#7d6bd6", -0.15));
    d.ell(0.3, 0.32, 5, 5, 2, "#b7a9f5");
    d.ell(0.32, 0.33, 6, 4, 1, "#d9d0ff");
  },
  table(d) {
    d.box(0.42, 0.42, 0, 0.58, 0.58, 7, shadeColor(WOOD, -0.1));
    d.box(0.12, 0.12, 7, 0.88, 0.88, 10, WOOD);
    d.rect(C, C, 10, -1, -3, 3, 3, WHITE).rect(C, C, 10, -1, -3, 3, 1, "#6b3f24").px(C, C, 10, 2, -2, WHITE);
  },
  plant(d) {
    d.box(0.32, 0.32, 0, 0.68, 0.68, 8, "#b5613c");
    d.ell(C, C, 9, 4, 2, "#5b3a26");
    d.ell(C, C, 15, 7, 4, "#3f9d5a");
    d.ell(C, C, 21, 5, 4, "#4fb46a", -3);
    d.ell(C, C, 20, 4, 3, "#58c477", 4);
    d.ell(C, C, 27, 3, 3, "#58c477", 0);
  },
  lamp(d) {
    const on = d.frame !== 0;
    d.box(0.36, 0.36, 0, 0.64, 0.64, 3, "#4b4654");
    d.box(0.47, 0.47, 3, 0.53, 0.53, 36, "#4b4654");
    d.ell(C, C, 40, 8, 5, on ? "#f2d58a" : "#7c7668");
    d.ell(C, C, 44, 5, 2, shadeColor(on ? "#f2d58a" : "#7c7668", 0.2));
    d.ell(C, C, 36, 8, 1, on ? "#e0b95c" : "#655f52");
  },
  bookshelf(d) {
    d.box(0.08, 0.3, 0, 0.92, 0.7, 34, WOOD);
    if (d.front) {
      const spines = ["#d9534f", "#3f8f8a", "#e9c46a", "#7d6bd6", "#f3efe6"];
      [3, 14, 25].forEach((z0, shelf) => {
        let n = shelf;
        for (let i = 0; i * 0.05 + 0.12 <= 0.86; i++) {
          const u = 0.12 + i * 0.05;
          const colour = spines[n++ % spines.length];
          const tall = 7 - ((i + shelf) % 3);
          for (let z = z0; z < z0 + tall; z++)
            d.px(u, 0.7, z, 0, 0, colour).px(u + 0.025, 0.7, z, 0, 0, colour);
        }
        d.line3(0.08, 0.7, z0 - 1, 0.92, 0.7, z0 - 1, shadeColor(WOOD, -0.35));
      });
    } else {
      // from behind: two dark planks
      d.line3(0.08, 0.3, 12, 0.92, 0.3, 12, shadeColor(WOOD, -0.4), 2);
      d.line3(0.08, 0.3, 24, 0.92, 0.3, 24, shadeColor(WOOD, -0.4), 2);
    }
  },
  scratcher(d) {
    d.box(0.15, 0.15, 0, 0.85, 0.85, 3, "#d8c3a0");
    d.box(0.4, 0.4, 3, 0.6, 0.6, 24, "#b98a52");
    ropeRings(d, 0.4, 0.4, 0.6, 0.6, 5, 24);
    d.box(0.22, 0.22, 24, 0.78, 0.78, 27, "#d8c3a0");
    d.line(0.78, C, 24, 0, 0, 0, 6, "#e9e4d8");
    d.ell(0.78, C, 24, 1, 1, "#ef5da8", 0, 8);
  },
  tv(d) {
    d.box(0.14, 0.3, 0, 0.86, 0.7, 8, WOOD);
    d.box(0.2, 0.42, 8, 0.8, 0.56, 27, "#22202b");
    if (d.front) {
      for (let u = 0.24; u <= 0.76; u += 0.025) {
        for (let z = 10; z <= 25; z++) {
          const colour = z > 17 ? "#6cc3f5" : z > 13 ? "#58c477" : "#4f9fe0";
          d.px(u, 0.56, z, 0, 0, colour);
        }
      }
    }
  },
  stove(d) {
    const body = "#d5dae4";
    d.box(0.1, 0.08, 0, 0.9, 0.24, 22, shadeColor(body, -0.06));
    d.box(0.1, 0.24, 0, 0.9, 0.86, 13, body);
    d.box(0.14, 0.28, 13, 0.86, 0.82, 14, "#3a3f4b");
    if (d.front) {
      const glow = d.frame === 1;
      for (let u = 0.24; u <= 0.76; u += 0.025) {
        for (let z = 2; z <= 9; z++)
          d.px(u, 0.86, z, 0, 0, glow && z > 3 && z < 8 && u > 0.3 && u < 0.7 ? "#f2903a" : "#2b2f3a");
      }
      d.line3(0.26, 0.86, 11, 0.74, 0.86, 11, "#8b92a3");
    }
    if (d.frame === 1) {
      d.cyl(0.5, 0.55, 14, 18, 4, 2, "#5b5f6b", "#7b8090");
      d.px(0.5, 0.55, 18, -1, -4, "#e9eef5")
        .px(0.5, 0.55, 18, 1, -6, "#e9eef5")
        .px(0.5, 0.55, 18, 0, -8, "#e9eef5");
    } else if (d.frame === 2) {
      d.ell(0.5, 0.55, 15, 5, 2, WHITE);
      d.ell(0.5, 0.55, 16, 3, 1, "#e9c46a");
      d.px(0.5, 0.55, 16, 4, -5, "#fff4d0")
        .px(0.5, 0.55, 16, 3, -4, "#fff4d0")
        .px(0.5, 0.55, 16, 5, -4, "#fff4d0");
    }
  },
  pot(d) {
    d.box(0.3, 0.3, 0, 0.7, 0.7, 9, "#b5613c");
    d.ell(C, C, 10, 4, 2, "#5b3a26");
    growth(d, C, C, 10, d.frame, "#f2a3c0");
  },
  garden(d) {
    d.box(0.05, 0.05, 0, 0.95, 0.95, 5, "#8a5a34");
    d.box(0.12, 0.12, 5, 0.88, 0.88, 6, "#5b3a26");
    for (const [u, v] of [
      [0.3, 0.3],
      [0.7, 0.3],
      [0.3, 0.7],
      [0.7, 0.7],
    ]) {
      growth(d, u, v, 6, d.frame, "#e5484d");
    }
  },
  fireplace(d) {
    const stone = "#8d8794";
    d.box(0.1, 0.3, 0, 0.9, 0.74, 22, stone);
    d.box(0.04, 0.26, 22, 0.96, 0.8, 25, "#6b4a2f");
    d.box(0.26, 0.36, 25, 0.74, 0.64, 40, shadeColor(stone, -0.08));
    if (d.front) {
      for (let u = 0.3; u <= 0.7; u += 0.025) {
        for (let z = 1; z <= 14; z++) d.px(u, 0.74, z, 0, 0, z > 12 ? "#3a3440" : "#1f1a24");
      }
      if (d.frame === 0) {
        d.line3(0.36, 0.74, 2, 0.64, 0.74, 2, "#5a3a28", 2);
      } else {
        for (const [u, h] of [
          [0.38, 6],
          [0.5, 9],
          [0.62, 7],
        ]) {
          for (let z = 1; z <= h; z++) d.px(u, 0.74, z, 0, 0, z > h - 2 ? "#ffd166" : "#f2703a");
          d.px(u + 0.025, 0.74, 1, 0, 0, "#f2703a").px(u + 0.025, 0.74, 2, 0, 0, "#f2703a");
        }
      }
    }
  },
  piano(d) {
    const black = "#2a2630";
    d.box(0.1, 0.3, 0, 0.9, 0.72, 24, black);
    d.box(0.1, 0.72, 8, 0.9, 0.94, 11, shadeColor(black, 0.08));
    d.box(0.08, 0.28, 24, 0.92, 0.72, 26, shadeColor(black, 0.05));
    d.box(0.12, 0.9, 0, 0.18, 0.94, 8, black).box(0.82, 0.9, 0, 0.88, 0.94, 8, black);
    if (d.front) {
      for (let i = 0; i < 31; i++) {
        const u = 0.12 + i * 0.025;
        for (const v of [0.76, 0.8, 0.84, 0.88]) d.px(u, v, 11, 0, 0, i % 3 === 2 ? "#a9a3b5" : WHITE);
        if (i % 3 !== 2 && i % 7 !== 3) d.px(u, 0.76, 11, 0, 0, "#17141c").px(u, 0.8, 11, 0, 0, "#17141c");
      }
    }
  },
  throne(d) {
    const gold = "#e0b33d";
    d.box(0.14, 0.06, 0, 0.86, 0.24, 30, gold);
    d.box(0.24, 0.24, 0, 0.76, 0.86, 9, "#a8323c");
    d.box(0.08, 0.24, 0, 0.24, 0.86, 16, gold);
    d.box(0.76, 0.24, 0, 0.92, 0.86, 16, gold);
    if (d.front) {
      for (let u = 0.3; u <= 0.7; u += 0.025)
        for (let z = 12; z <= 25; z++) d.px(u, 0.24, z, 0, 0, "#a8323c");
      d.ell(C, 0.24, 27, 1, 1, "#6cc3f5");
    }
  },
  tree(d) {
    const s = SWAY[d.frame];
    d.box(0.44, 0.44, 0, 0.56, 0.56, 8, "#7a4a2a");
    const tiers = [
      [8, 17, 14],
      [17, 15, 13],
      [26, 12, 12],
      [35, 9, 11],
      [44, 6, 10],
    ];
    tiers.forEach(([z, half, height], k) => {
      const dx = Math.round((s * k) / 2);
      d.tier(C, C, z, dx, half, height, k % 2 ? "#267a43" : "#2f8a4e");
      d.tier(C, C, z + 2, dx, half - 3, height - 3, shadeColor("#2f8a4e", 0.08));
    });
    const baubles = ["#ff5a5a", "#ffd166", "#60a5fa", "#f3efe6"];
    (
      [
        [-9, -10],
        [7, -12],
        [-4, -19],
        [9, -21],
        [-7, -28],
        [4, -30],
        [-3, -38],
        [3, -45],
      ] as const
    ).forEach(([x, y], i) => {
      const k = Math.min(4, Math.floor(-y / 10));
      d.px(C, C, 0, x + Math.round((s * k) / 2), y - 6, baubles[i % 4]);
    });
    const top = Math.round(s * 2);
    d.px(C, C, 54, top, 0, "#ffd166")
      .px(C, C, 54, top - 1, 1, "#ffd166")
      .px(C, C, 54, top + 1, 1, "#ffd166");
    d.px(C, C, 54, top, 1, "#fff4d0").px(C, C, 54, top, 2, "#ffd166");
  },
  gift(d) {
    d.box(0.2, 0.2, 0, 0.8, 0.8, 12, "#d92d2d");
    d.line3(C, 0.8, 0, C, 0.8, 12, "#ffd166", 1).line3(0.8, C, 0, 0.8, C, 12, "#ffd166", 1);
    d.line3(C, 0.2, 12, C, 0.8, 12, "#ffd166").line3(0.2, C, 12, 0.8, C, 12, "#ffd166");
    d.ell(C, C, 13, 2, 1, "#ffd166", -2).ell(C, C, 13, 2, 1, "#ffd166", 2).px(C, C, 13, 0, 0, "#e9a820");
  },
  snowman(d) {
    const snow = "#f4f7fb";
    d.ell(C, C, 7, 8, 6, snow);
    d.ell(C, C, 18, 6, 5, snow);
    d.ell(C, C, 27, 5, 4, snow);
    d.rect(C, C, 22, -5, 0, 11, 2, "#d92d2d").rect(C, C, 22, 3, 2, 2, 4, "#d92d2d");
    d.px(C, C, 27, -2, -1, "#22202b").px(C, C, 27, 2, -1, "#22202b");
    d.rect(C, C, 27, 0, 1, 3, 1, "#f2903a");
    d.px(C, C, 18, 0, -1, "#22202b").px(C, C, 18, 0, 2, "#22202b").px(C, C, 7, 0, -3, "#22202b");
    d.rect(C, C, 31, -5, 0, 11, 1, "#22202b").rect(C, C, 31, -3, -6, 7, 6, "#22202b");
  },
  cattree(d) {
    const base = "#cdb28f";
    const post = "#b98a52";
    d.box(0.04, 0.04, 0, 0.96, 0.96, 4, base);
    d.box(0.1, 0.46, 4, 0.54, 0.9, 18, base);
    d.box(0.62, 0.18, 4, 0.78, 0.34, 40, post);
    ropeRings(d, 0.62, 0.18, 0.78, 0.34, 7, 40);
    d.box(0.26, 0.62, 18, 0.36, 0.72, 28, post);
    d.box(0.12, 0.5, 28, 0.5, 0.88, 31, base);
    d.box(0.44, 0.04, 40, 0.96, 0.56, 44, base);
    if (d.front) d.ell(0.32, 0.9, 9, 3, 4, "#3a2a20");
    d.line(0.96, 0.3, 40, 0, 0, 0, 7, "#e9e4d8");
    d.ell(0.96, 0.3, 40, 1, 1, "#ef5da8", 0, 9);
  },
  basket(d) {
    const w = "#b07a3e";
    for (let z = 0; z < 6; z++) d.ell(C, C, z, 11, 6, z % 2 ? w : shadeColor(w, -0.14));
    d.ell(C, C, 6, 10, 5, shadeColor(w, 0.12));
    d.ell(C, C, 6, 8, 4, "#f0dcb8");
  },
  bowls(d) {
    d.box(0.14, 0.2, 0, 0.86, 0.8, 1, "#f2cf4a");
    for (const [u, food] of [
      [0.33, "#8a5a34"],
      [0.67, "#6cc3f5"],
    ] as const) {
      d.cyl(u, C, 1, 3, 4, 2, "#d9534f", shadeColor("#d9534f", 0.1));
      d.ell(u, C, 4, 2, 1, food);
    }
  },
  beanbag(d) {
    const c = "#e76f51";
    d.ell(C, C, 2, 11, 6, shadeColor(c, -0.1));
    d.ell(C, C, 5, 10, 5, c);
    d.ell(C, C, 9, 7, 4, shadeColor(c, 0.1));
    d.ell(C, C, 11, 4, 2, shadeColor(c, 0.2));
  },
  aquarium(d) {
    d.box(0.1, 0.3, 0, 0.9, 0.7, 8, "#5b3a26");
    d.box(0.12, 0.32, 8, 0.88, 0.68, 26, "#7fc8e8");
    d.box(0.1, 0.3, 26, 0.9, 0.7, 28, "#2b2f3a");
    if (d.front) {
      for (let u = 0.14; u <= 0.86; u += 0.025) {
        for (let z = 9; z <= 24; z++) d.px(u, 0.68, z, 0, 0, z < 12 ? "#e9c46a" : "#5fb6dc");
      }
      for (const [u, z] of [
        [0.28, 14],
        [0.3, 15],
        [0.32, 14],
      ]) {
        d.px(u, 0.68, z, 0, 0, "#3f9d5a");
      }
      for (let z = 12; z < 20; z++) d.px(0.78, 0.68, z, 0, 0, "#3f9d5a");
      (
        [
          [0.42, 17, "#f2903a"],
          [0.6, 21, "#f2cf4a"],
          [0.66, 14, "#ef5da8"],
        ] as const
      ).forEach(([u, z, colour]) => {
        d.px(u, 0.68, z, 0, 0, colour)
          .px(u + 0.025, 0.68, z, 0, 0, colour)
          .px(u + 0.05, 0.68, z, 0, 0, colour);
        d.px(u - 0.025, 0.68, z + 1, 0, 0, colour).px(u - 0.025, 0.68, z - 1, 0, 0, colour);
      });
      d.px(0.5, 0.68, 22, 0, 0, "#e9f7fd").px(0.52, 0.68, 24, 0, 0, "#e9f7fd");
    }
  },
  sunbed(d) {
    const frame = WHITE;
    const blue = "#3fa7c4";
    d.box(0.2, 0.06, 0, 0.8, 0.94, 4, frame);
    d.box(0.22, 0.3, 4, 0.78, 0.94, 6, blue);
    d.box(0.22, 0.22, 4, 0.78, 0.3, 9, blue);
    d.box(0.22, 0.14, 4, 0.78, 0.22, 12, blue);
    d.box(0.22, 0.06, 4, 0.78, 0.14, 15, blue);
    for (const v of [0.45, 0.62, 0.79]) d.line3(0.22, v, 6, 0.78, v, 6, frame);
  },
  palm(d) {
    const s = SWAY[d.frame];
    d.ell(C, C, 1, 9, 4, "#d9a441");
    d.ell(C, C, 2, 6, 2, shadeColor("#d9a441", 0.15));
    let top = { x: 0, y: 0 };
    for (let k = 0; k < 15; k++) {
      const x = Math.round(Math.sin(k / 6) * 5) + (k > 10 ? s : 0);
      d.rect(C, C, 2 + k * 3, x - 1, -2, 3, 3, k % 2 ? "#8a5a34" : "#9c6b3f");
      top = { x, y: -(2 + k * 3) };
    }
    const fronds: [number, number][] = [
      [-13, 6],
      [-10, -4],
      [-4, -9],
      [4, -10],
      [11, -5],
      [14, 5],
      [-7, 9],
      [8, 9],
    ];
    for (const [fx, fy] of fronds) {
      const x2 = top.x + fx + s;
      const y2 = top.y + 8 + fy;
      d.line(C, C, 0, top.x, top.y + 6, x2, y2, "#2f8a4e", 2);
      d.line(
        C,
        C,
        0,
        top.x,
        top.y + 6,
        Math.round(top.x + fx * 0.7 + s),
        Math.round(top.y + 6 + fy * 0.7),
        "#4fb46a",
      );
    }
    d.ell(C, C, 0, 1, 1, "#6b4528", top.x - 2, top.y + 9).ell(C, C, 0, 1, 1, "#6b4528", top.x + 2, top.y + 9);
  },
  fountain(d) {
    const stone = "#a9adb8";
    const water = "#4fb3d9";
    d.ell(C, C, 0, 15, 7, shadeColor(stone, -0.2));
    d.ell(C, C, 2, 15, 7, stone);
    d.ell(C, C, 4, 15, 7, shadeColor(stone, 0.12));
    d.ell(C, C, 4, 13, 6, water);
    d.box(0.45, 0.45, 4, 0.55, 0.55, 17, stone);
    d.ell(C, C, 17, 7, 3, shadeColor(stone, -0.1));
    d.ell(C, C, 19, 7, 3, shadeColor(stone, 0.12));
    d.ell(C, C, 19, 5, 2, water);
    const f = d.frame;
    for (let z = 20; z < 26 + (f % 2); z++) d.px(C, C, z, 0, 0, "#bfe9f7");
    const drops: [number, number][] = [
      [-4, 22],
      [4, 22],
      [-7, 17],
      [7, 17],
      [-9, 12],
      [9, 12],
      [-10, 7],
      [10, 7],
    ];
    drops.forEach(([x, z], i) => {
      if ((i >> 1) % 4 === f || ((i >> 1) + 1) % 4 === f) d.px(C, C, z - (f % 2), x, 0, "#bfe9f7");
    });
  },
  bench(d) {
    const wood = "#b98250";
    d.box(0.12, 0.4, 0, 0.2, 0.82, 5, IRON).box(0.8, 0.4, 0, 0.88, 0.82, 5, IRON);
    d.box(0.1, 0.36, 5, 0.9, 0.86, 7, wood);
    d.box(0.12, 0.2, 0, 0.18, 0.28, 17, IRON).box(0.82, 0.2, 0, 0.88, 0.28, 17, IRON);
    d.box(0.1, 0.22, 9, 0.9, 0.28, 12, wood).box(0.1, 0.22, 14, 0.9, 0.28, 17, wood);
  },
  ocarina(d) {
    d.box(0.42, 0.42, 0, 0.58, 0.58, 10, shadeColor(WOOD, -0.1));
    d.box(0.2, 0.2, 10, 0.8, 0.8, 13, WOOD);
    d.ell(C, C, 15, 5, 2, "#5b8fd6");
    d.ell(C, C, 16, 3, 1, shadeColor("#5b8fd6", 0.2));
    d.px(C, C, 16, -2, 0, "#2b3a5c").px(C, C, 16, 0, -1, "#2b3a5c").px(C, C, 16, 2, 0, "#2b3a5c");
    d.rect(C, C, 15, 5, -1, 2, 2, "#5b8fd6");
  },
  bongo(d) {
    for (const [u, v, h] of [
      [0.34, 0.44, 12],
      [0.64, 0.58, 15],
    ] as const) {
      // stacked rings: each hides all but the lowest row of the one below, so a band is one ring
      for (let z = 0; z < h; z++)
        d.ell(u, v, z, 6, 3, z === 1 || z === h - 2 ? "#d9a441" : shadeColor(WOOD, -0.1));
      d.ell(u, v, h, 6, 3, shadeColor("#f3e6cc", -0.12));
      d.ell(u, v, h, 5, 2, "#f3e6cc");
    }
  },
  guitar(d) {
    const stand = "#4b4654";
    d.line(C, C, 0, -5, 0, 0, -10, stand)
      .line(C, C, 0, 5, 0, 0, -10, stand)
      .line(C, C, 0, 0, 2, 0, -10, stand);
    const body = "#c98a4b";
    d.ell(C, C, 12, 6, 6, body);
    d.ell(C, C, 21, 5, 4, body);
    d.ell(C, C, 14, 2, 2, "#3a2a20");
    d.rect(C, C, 38, -1, 0, 2, 14, "#6b4528");
    d.rect(C, C, 42, -2, 0, 4, 4, "#6b4528");
    d.line(C, C, 0, 0, -38, 0, -8, "#efe6d2");
    d.rect(C, C, 8, -2, 0, 5, 1, "#6b4528");
  },
  pedestal(d) {
    const stone = "#5d586b";
    d.box(0.3, 0.3, 0, 0.7, 0.7, 4, stone);
    d.box(0.4, 0.4, 4, 0.6, 0.6, 22, stone);
    d.box(0.3, 0.3, 22, 0.7, 0.7, 25, shadeColor(stone, 0.1));
    const bob = [0, 1, 2, 1][d.frame % 4];
    d.ell(C, C, 33 + bob, 3, 3, "#6fe3ff");
    d.px(C, C, 33 + bob, -1, -1, "#e6fbff").px(C, C, 33 + bob, 1, 1, "#3ab8d8");
  },
};
