/** The page's animation time in milliseconds, or null before the document's timeline has one. */
export const timelineNow = (): number | null => {
  const now = document.timeline.currentTime;
  return typeof now === "number" ? now : null;
};

/** The keyframes' name of a CSS animation; undefined for one made from script. */
export const cssAnimationName = (animation: Animation): string | undefined =>
  "animationName" in animation ? (animation as CSSAnimation).animationName : undefined;
