import { invokePlugin } from "./host.ts";

/** An image held by the shell until closed; windows take it by its resource id. */
export interface HostImage {
  readonly rid: number;
  readonly width: number;
  readonly height: number;
  close(): Promise<void>;
}

/** Hands RGBA pixels (row by row, 4 bytes each) to the shell. */
export async function createImage(
  rgba: Uint8Array | Uint8ClampedArray,
  width: number,
  height: number,
): Promise<HostImage> {
  const rid = await invokePlugin<number>("image", "new", { rgba: Array.from(rgba), width, height });
  return { rid, width, height, close: () => closeResource(rid) };
}

/** Releases a resource of the shell (an image, a store, an update). */
export function closeResource(rid: number): Promise<void> {
  return invokePlugin<void>("resources", "close", { rid });
}
