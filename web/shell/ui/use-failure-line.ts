import { useCallback, useState } from "react";
import { failureText } from "../../core/failures.ts";

/**
 * A short line that tells why the last action failed: `run` clears it, then sets it to the failure's words when the
 * action is refused.
 */
export function useFailureLine(): [string | null, (action: Promise<unknown>) => void] {
  const [failure, setFailure] = useState<string | null>(null);
  const run = useCallback((action: Promise<unknown>) => {
    setFailure(null);
    action.catch((error: unknown) => setFailure(failureText(error)));
  }, []);
  return [failure, run];
}
