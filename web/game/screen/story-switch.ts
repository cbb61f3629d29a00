// The story is shown only where the page asks for it.

/** The story switch: the page's address has a `historia` parameter. */
export const storyPreview = (() => {
  try {
    return new URLSearchParams(location.search).has("historia");
  } catch {
    return false;
  }
})();
