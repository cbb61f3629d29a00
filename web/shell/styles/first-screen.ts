import { useEffect, useState } from "react";
import { afterFirstScreen, firstScreenShown } from "../../core/first-paint.ts";

/**
 * False until the first screen is on the display. The aurora waits for it: without a GPU, drawing its three large
 * glows in the first frame delays the sign-in screen by a fifth of a second.
 */
export function useFirstScreenShown(): boolean {
  const [shown, setShown] = useState(firstScreenShown);
  useEffect(() => (shown ? undefined : afterFirstScreen(() => setShown(true))), [shown]);
  return shown;
}
