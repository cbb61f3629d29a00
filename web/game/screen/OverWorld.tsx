// What follows the room: rendered into the world element, which moves with the camera.
import type { ReactNode } from "react";
import { createPortal } from "react-dom";

/** Renders children into the world element, which moves with the camera. */
export function OverWorld({ world, children }: { world: HTMLElement; children: ReactNode }) {
  return createPortal(children, world);
}
