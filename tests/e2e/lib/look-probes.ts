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
