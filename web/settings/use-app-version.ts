import { useEffect, useState } from "react";
import { platform } from "../shell/platform/platform.ts";

/** The running version as the shell tells it ("navegador" in a browser, "?" when the shell fails); none until then. */
export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void platform.getAppVersion().then(
      (text) => live && setVersion(text),
      () => live && setVersion("?"),
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}
