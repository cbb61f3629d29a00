import type { DownloadEvent } from "../../host/updater.ts";
import type { DownloadProgress } from "./types.ts";

/** Turns the updater's download events into whole percentages for the caller's callback. */
export function toDownloadProgress(onProgress?: DownloadProgress): (event: DownloadEvent) => void {
  let total = 0;
  let received = 0;
  return (event) => {
    switch (event.event) {
      case "Started":
        total = event.data.contentLength ?? 0;
        onProgress?.(total !== 0 ? 0 : null);
        break;
      case "Progress":
        received += event.data.chunkLength;
        onProgress?.(total !== 0 ? Math.min(100, Math.round((received / total) * 100)) : null);
        break;
      case "Finished":
        onProgress?.(100);
        break;
    }
  };
}
