// Page-side probes of the style sheet and the page, as expressions that both Playwright and the DevTools client
// evaluate.

/** Settles once the page has drawn two more frames: what the last input or change did is on screen by then. */
export const nextFrames = `new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))))`;

/** The computed colour of a token, read through a probe element so var() chains resolve. */
export const tokenColour = (token: string) => `(() => {
  const probe = document.createElement("div");
  probe.style.color = "var(${token})";
  document.body.append(probe);
  const colour = getComputedStyle(probe).color;
  probe.remove();
  return colour;
})()`;

/** Every backdrop filter on the page, pseudo-elements included. */
export const backdropFilters = `(() => {
  const found = [];
  for (const element of document.querySelectorAll("*")) {
    for (const pseudo of [null, "::before", "::after"]) {
      const value = getComputedStyle(element, pseudo).backdropFilter;
      if (value && value !== "none") found.push(value);
    }
  }
  return found;
})()`;

export const titleBarHeight = `document.querySelector(".m2-titlebar").getBoundingClientRect().height`;

export const galleryReady = `!!document.querySelector("[data-gallery]")`;

export interface PageSnapshot {
  root: [string, string][];
  body: string;
}

/** The rendered page as markup: the root element's attributes and the body without scripts. */
export const takeSnapshot = `(() => {
  const body = document.body.cloneNode(true);
  for (const script of body.querySelectorAll("script")) script.remove();
  return {
    root: [...document.documentElement.attributes].map((a) => [a.name, a.value]),
    body: body.innerHTML,
  };
})()`;

/** Shows a snapshot in another page, which keeps its own style sheet. */
export const showSnapshot = (snapshot: PageSnapshot) => `(() => {
  const snapshot = ${JSON.stringify(snapshot)};
  const root = document.documentElement;
  for (const name of [...root.getAttributeNames()]) if (name !== "lang") root.removeAttribute(name);
  for (const [name, value] of snapshot.root) root.setAttribute(name, value);
  document.body.innerHTML = snapshot.body;
  return document.fonts.ready.then(() => true);
})()`;

/** Sends one DevTools command: the desktop's client and a Playwright CDP session both fit. */
export type DevToolsSend = (method: string, params?: Record<string, unknown>) => Promise<unknown>;

/** Emoji that DejaVu Sans also draws, in black and white, as well as ones it lacks. */
export const kEmojiSample = ["😀", "☕", "❤️", "☀️", "✌️", "🎄"];

/**
 * The fonts the engine drew each of `emoji` with, set in a probe inside the element at `selector` so that they take
 * its font stack: what the page's own text there gets, read from the engine rather than from pixels.
 */
export async function emojiFonts(
  evaluate: (expression: string) => Promise<unknown>,
  send: DevToolsSend,
  selector: string,
  emoji: readonly string[],
): Promise<Record<string, string[]>> {
  await evaluate(`(() => {
    const probe = document.createElement("div");
    probe.id = "emoji-font-probe";
    for (const text of ${JSON.stringify(emoji)}) probe.append(Object.assign(document.createElement("span"), { textContent: text }));
    document.querySelector(${JSON.stringify(selector)}).append(probe);
    return document.fonts.ready.then(() => true);
  })()`);
  const { root } = (await send("DOM.getDocument", { depth: 0 })) as { root: { nodeId: number } };
  const { nodeIds } = (await send("DOM.querySelectorAll", {
    nodeId: root.nodeId,
    selector: "#emoji-font-probe > span",
  })) as { nodeIds: number[] };
  const found: Record<string, string[]> = {};
  for (const [i, nodeId] of nodeIds.entries()) {
    const { fonts } = (await send("CSS.getPlatformFontsForNode", { nodeId })) as {
      fonts: { familyName: string }[];
    };
    found[emoji[i]!] = fonts.map((font) => font.familyName);
  }
  await evaluate(`(document.getElementById("emoji-font-probe").remove(), true)`);
  return found;
}

/** Every emoji of the sample drawn with the colour emoji font alone. */
export const allInColourFont = (emoji: readonly string[]) =>
  Object.fromEntries(emoji.map((text) => [text, ["Noto Color Emoji"]]));
