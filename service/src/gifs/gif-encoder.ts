// A small animated GIF writer for the catalogue's drawn pictures: a four-colour palette and uncompressed LZW
// (a clear code every two pixels keeps the code width fixed), so any decoder reads it and no file is shipped.

export interface GifFrame {
  /** One palette index (0 to 3) per pixel, row by row. */
  pixels: Uint8Array;
}

export interface GifPicture {
  width: number;
  height: number;
  /** Four colours as 0xRRGGBB. */
  palette: readonly [number, number, number, number];
  frames: readonly GifFrame[];
  /** Time each frame shows, in hundredths of a second. */
  delayCs: number;
}

const kMinCodeSize = 2;
const kClear = 1 << kMinCodeSize;
const kEnd = kClear + 1;
const kCodeBits = kMinCodeSize + 1;
// After a clear the decoder adds an entry for every literal but the first; two literals keep it below 8 codes.
const kLiteralsPerClear = (1 << kMinCodeSize) - 2;

class BitWriter {
  readonly bytes: number[] = [];
  private current = 0;
  private used = 0;

  write(code: number, bits: number): void {
    this.current |= code << this.used;
    this.used += bits;
    while (this.used >= 8) {
      this.bytes.push(this.current & 0xff);
      this.current >>= 8;
      this.used -= 8;
    }
  }

  finish(): number[] {
    if (this.used > 0) this.bytes.push(this.current & 0xff);
    this.current = 0;
    this.used = 0;
    return this.bytes;
  }
}

function imageData(pixels: Uint8Array): number[] {
  const out = new BitWriter();
  pixels.forEach((pixel, i) => {
    if (i % kLiteralsPerClear === 0) out.write(kClear, kCodeBits);
    out.write(pixel & 3, kCodeBits);
  });
  out.write(kEnd, kCodeBits);
  const data = out.finish();
  const blocks: number[] = [kMinCodeSize];
  for (let at = 0; at < data.length; at += 255) {
    const block = data.slice(at, at + 255);
    blocks.push(block.length, ...block);
  }
  blocks.push(0);
  return blocks;
}

const u16 = (value: number) => [value & 0xff, (value >> 8) & 0xff];

export function encodeGif(picture: GifPicture): Buffer {
  const { width, height } = picture;
  for (const frame of picture.frames)
    if (frame.pixels.length !== width * height) throw new Error("a frame's size differs from the picture's");
  const bytes: number[] = [...Buffer.from("GIF89a", "ascii"), ...u16(width), ...u16(height)];
  // A global table of 4 colours (size field 1), colour resolution 2 bits.
  bytes.push(0b1001_0001, 0, 0);
  for (const colour of picture.palette)
    bytes.push((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff);
  // Loop forever.
  bytes.push(0x21, 0xff, 11, ...Buffer.from("NETSCAPE2.0", "ascii"), 3, 1, 0, 0, 0);
  for (const frame of picture.frames) {
    bytes.push(0x21, 0xf9, 4, 0b0000_0100, ...u16(picture.delayCs), 0, 0);
    bytes.push(0x2c, 0, 0, 0, 0, ...u16(width), ...u16(height), 0);
    bytes.push(...imageData(frame.pixels));
  }
  bytes.push(0x3b);
  return Buffer.from(bytes);
}
