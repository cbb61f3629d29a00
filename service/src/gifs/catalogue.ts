// The GIFs this stand-in answers searches with: a few small loops drawn by code, so no picture is fetched from
// outside or kept as a file.
import { encodeGif, type GifPicture } from "./gif-encoder.ts";

export const kGifWidth = 64;
export const kGifHeight = 48;
const kFrames = 4;

type Draw = (x: number, y: number, frame: number) => number;

interface Entry {
  id: string;
  title: string;
  /** Words it is found by, besides those of its title. */
  words: string;
  palette: GifPicture["palette"];
  draw: Draw;
}

const cx = kGifWidth / 2;
const cy = kGifHeight / 2;
const within = (x: number, y: number, ox: number, oy: number, r: number) =>
  (x - ox) ** 2 + (y - oy) ** 2 <= r * r;

/** A round cat face; `eyes` says whether the eyes are open this frame, `dy` lifts the whole face. */
const catFace =
  (eyes: (frame: number) => boolean, dy: (frame: number) => number = () => 0, mouth = false): Draw =>
  (x, y, frame) => {
    const oy = cy + 4 - dy(frame);
    const ear = (side: number) => {
      const ex = cx + side * 11;
      return y < oy - 8 && y > oy - 20 && Math.abs(x - ex) < (y - (oy - 20)) * 0.6;
    };
    if (!within(x, y, cx, oy, 15) && !ear(-1) && !ear(1)) return 0;
    const eye = (side: number) => within(x, y, cx + side * 6, oy - 3, 2.5);
    if (eyes(frame) && (eye(-1) || eye(1))) return 2;
    if (
      !eyes(frame) &&
      Math.abs(y - (oy - 3)) < 1 &&
      (Math.abs(x - (cx - 6)) < 3 || Math.abs(x - (cx + 6)) < 3)
    )
      return 2;
    if (within(x, y, cx, oy + 3, 1.5)) return 3;
    if (mouth && frame % 2 === 1 && within(x, y, cx, oy + 8, 3)) return 3;
    return 1;
  };

const heart: Draw = (x, y, frame) => {
  const scale = frame % 2 === 0 ? 1 : 1.25;
  const u = (x - cx) / (14 * scale);
  const v = -(y - cy) / (14 * scale) + 0.3;
  return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0 ? 1 : 0;
};

const confetti: Draw = (x, y, frame) => {
  const cell = ((x >> 3) * 7 + (((y + frame * 6) >> 3) % 6) * 13) % 5;
  if ((x & 7) > 3 || ((y + frame * 6) & 7) > 3) return 0;
  return cell < 3 ? cell + 1 : 0;
};

const sunrise: Draw = (x, y, frame) => {
  const horizon = kGifHeight - 12;
  if (y >= horizon) return 3;
  return within(x, y, cx, horizon + 6 - frame * 4, 12) ? 1 : y < horizon - 20 ? 0 : 2;
};

const rain: Draw = (x, y, frame) => {
  if (y < 10) return within(x, y, cx - 10, 8, 8) || within(x, y, cx + 6, 6, 9) ? 1 : 0;
  return x % 9 === 3 && (y + frame * 5 + (x % 4) * 3) % 12 < 4 ? 2 : 0;
};

const dog: Draw = (x, y, frame) => {
  const tail = frame % 2 === 0 ? -1 : 1;
  if (within(x, y, cx + 2, cy + 2, 12)) return within(x, y, cx + 6, cy - 2, 2) ? 2 : 1;
  if (within(x, y, cx - 8, cy - 10, 5)) return 3;
  const tx = cx + 16;
  return y < cy && y > cy - 12 && Math.abs(x - tx - tail * (cy - y) * 0.5) < 2 ? 1 : 0;
};

const thumb: Draw = (x, y, frame) => {
  const lift = frame % 2 === 0 ? 0 : 3;
  const fist = x > cx - 12 && x < cx + 10 && y > cy - 4 - lift && y < cy + 16 - lift;
  const up = x > cx - 12 && x < cx - 4 && y > cy - 20 - lift && y <= cy - 4 - lift;
  return fist || up ? 1 : 0;
};

const entries: Entry[] = [
  {
    id: "gato-piscando",
    title: "Gato piscando",
    words: "gatinho piscar oi olá",
    palette: [0x2b2140, 0xf2a65a, 0x1c1622, 0xe86a8a],
    draw: catFace((f) => f !== 2),
  },
  {
    id: "gato-dancando",
    title: "Gato dançando",
    words: "gatinho dança festa feliz",
    palette: [0x14324a, 0xd9d9d9, 0x1c1622, 0xe86a8a],
    draw: catFace(
      () => true,
      (f) => [0, 4, 0, 4][f]!,
    ),
  },
  {
    id: "gato-dormindo",
    title: "Gato dormindo",
    words: "gatinho sono soneca zzz cansado",
    palette: [0x1d1b33, 0x8c7b6b, 0x1c1622, 0xe86a8a],
    draw: catFace(() => false),
  },
  {
    id: "gato-rindo",
    title: "Gato rindo",
    words: "gatinho risada kkk haha",
    palette: [0x3a2a12, 0xf2cf4a, 0x1c1622, 0xc0392b],
    draw: catFace(
      (f) => f % 2 === 0,
      (f) => f % 2,
      true,
    ),
  },
  {
    id: "coracao-batendo",
    title: "Coração batendo",
    words: "amor carinho paixão",
    palette: [0x2b1020, 0xe8344e, 0x000000, 0x000000],
    draw: heart,
  },
  {
    id: "confete",
    title: "Confete de festa",
    words: "festa parabéns comemorar aniversário",
    palette: [0x101828, 0xf28c18, 0x1fb6a6, 0x9b6cf2],
    draw: confetti,
  },
  {
    id: "bom-dia",
    title: "Sol nascendo",
    words: "bom dia manhã sol",
    palette: [0x3d5a99, 0xf6c445, 0xf28c18, 0x2f5e2f],
    draw: sunrise,
  },
  {
    id: "chuva",
    title: "Chuva caindo",
    words: "triste chovendo tempo",
    palette: [0x27303f, 0x9aa5b1, 0x5aa9e6, 0x000000],
    draw: rain,
  },
  {
    id: "cachorro",
    title: "Cachorro abanando o rabo",
    words: "cachorrinho feliz au",
    palette: [0x1f3b2c, 0xc48a4a, 0x1c1622, 0x7a4f2a],
    draw: dog,
  },
  {
    id: "joinha",
    title: "Joinha",
    words: "ok beleza legal positivo",
    palette: [0x202a44, 0xf0c27b, 0x000000, 0x000000],
    draw: thumb,
  },
];

export const normalize = (text: string) =>
  text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/gu, "")
    .toLowerCase();

export interface CatalogueGif {
  id: string;
  title: string;
  /** The whole loop, and its first frame alone as the still preview. */
  animated: Buffer;
  still: Buffer;
  search: string;
}

function render(entry: Entry, frames: number): Buffer {
  const picture: GifPicture = {
    width: kGifWidth,
    height: kGifHeight,
    palette: entry.palette,
    delayCs: 20,
    frames: Array.from({ length: frames }, (_, frame) => {
      const pixels = new Uint8Array(kGifWidth * kGifHeight);
      for (let y = 0; y < kGifHeight; y++)
        for (let x = 0; x < kGifWidth; x++) pixels[y * kGifWidth + x] = entry.draw(x, y, frame);
      return { pixels };
    }),
  };
  return encodeGif(picture);
}

let built: CatalogueGif[] | undefined;

/** The catalogue in its "trending" order, drawn once on first use. */
export function catalogue(): readonly CatalogueGif[] {
  built ??= entries.map((entry) => ({
    id: entry.id,
    title: entry.title,
    animated: render(entry, kFrames),
    still: render(entry, 1),
    search: normalize(`${entry.title} ${entry.words}`),
  }));
  return built;
}

/** The GIFs whose title or words hold every word of the query, accents and case aside; all of them without one. */
export function searchCatalogue(query: string, limit: number): CatalogueGif[] {
  const terms = normalize(query).split(/\s+/u).filter(Boolean);
  return catalogue()
    .filter((gif) => terms.every((term) => gif.search.includes(term)))
    .slice(0, limit);
}
