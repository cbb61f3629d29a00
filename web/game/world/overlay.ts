// The HTML that follows the room over the canvas: name tags, speech bubbles, note labels, coin floats and the door
// hint. Names and speech are always text nodes, never markup. Every setter writes only when the value changed.
import { instrumentSpecs, noteNames, noteMidi } from "../core/catalogues.ts";
import type { InstrumentId } from "../core/enums.ts";
import type { PixelCanvas } from "../look/pixel-canvas.ts";

/** An element whose style and text are written only when they change. */
export class Tracked {
  readonly #last = new Map<string, string>();
  constructor(readonly element: HTMLElement) {}

  style(name: "transform" | "left" | "top" | "opacity" | "display", value: string): void {
    if (this.#last.get(name) === value) return;
    this.#last.set(name, value);
    this.element.style[name] = value;
  }

  text(value: string): void {
    if (this.#last.get("text") === value) return;
    this.#last.set("text", value);
    this.element.textContent = value;
  }

  remove(): void {
    this.element.remove();
  }
}

export function nameTag(doc: Document, name: string, self: boolean): Tracked {
  const element = doc.createElement("div");
  element.className = self ? "mv-dravon-tag is-self" : "mv-dravon-tag";
  element.style.position = "absolute";
  element.style.left = "0";
  element.style.top = "0";
  element.style.pointerEvents = "none";
  const tag = new Tracked(element);
  tag.text(name);
  return tag;
}

/** A copy of a portrait on a small canvas of its own. */
function portraitCanvas(doc: Document, portrait: PixelCanvas | null): HTMLCanvasElement {
  const canvas = doc.createElement("canvas");
  if (!portrait) return canvas;
  canvas.width = portrait.width;
  canvas.height = portrait.height;
  canvas.getContext?.("2d")?.drawImage(portrait.canvas, 0, 0);
  return canvas;
}

export function speechBubble(
  doc: Document,
  name: string,
  text: string,
  portrait: PixelCanvas | null,
): Tracked {
  const element = doc.createElement("div");
  element.className = "mv-dravon-bubble";
  element.append(portraitCanvas(doc, portrait));
  const line = doc.createElement("span");
  const who = doc.createElement("b");
  who.textContent = `${name}: `;
  line.append(who, doc.createTextNode(text));
  element.append(line);
  return new Tracked(element);
}

/** The note's name in solfège, or the pad's or chord's label. */
export function noteLabel(instrument: InstrumentId, note: number): string {
  const midi = noteMidi(instrument, note);
  if (midi !== null) return noteNames[((midi % 12) + 12) % 12];
  return instrumentSpecs[instrument].labels?.[note] ?? String(note);
}

export function noteElement(doc: Document, instrument: InstrumentId, note: number): Tracked {
  const element = doc.createElement("div");
  element.className = `mv-dravon-note is-${instrument}`;
  element.textContent = `♪ ${noteLabel(instrument, note)}`;
  return new Tracked(element);
}

export function floatElement(doc: Document, text: string): Tracked {
  const element = doc.createElement("div");
  element.className = "mv-dravon-float";
  element.textContent = text;
  return new Tracked(element);
}

export function doorHint(doc: Document): Tracked {
  const element = doc.createElement("div");
  element.className = "mv-dravon-door";
  Object.assign(element.style, {
    position: "absolute",
    transform: "translate(-50%, -100%)",
    padding: "2px 7px",
    borderRadius: "7px",
    background: "rgba(20, 16, 28, 0.88)",
    color: "#ffffff",
    font: "600 11px/1.5 var(--font-sans)",
    whiteSpace: "pre",
    pointerEvents: "none",
    display: "none",
  });
  return new Tracked(element);
}
