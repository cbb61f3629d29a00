// Page-side probes of the style sheet, as expressions that both Playwright and the DevTools client evaluate.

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

/** Sets preferences and reloads; the page reports readiness through galleryReady. */
export const setPrefsAndReload = (prefs: Record<string, string>) => `(() => {
  localStorage.clear();
  for (const [key, value] of Object.entries(${JSON.stringify(prefs)})) localStorage.setItem(key, value);
  location.reload();
  return true;
})()`;
