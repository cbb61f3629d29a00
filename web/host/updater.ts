import { z } from "zod";
import { invokePlugin, hostTransport } from "./host.ts";
import { closeResource } from "./image.ts";

/** Download progress, in the order the shell sends it. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** The event carrying a running download's progress; its `rid` names the update. */
export const UPDATER_PROGRESS_EVENT = "updater:progress";

const ProgressPayloadSchema = z.discriminatedUnion("event", [
  z.object({
    rid: z.number(),
    event: z.literal("Started"),
    data: z.object({ contentLength: z.number().optional() }),
  }),
  z.object({ rid: z.number(), event: z.literal("Progress"), data: z.object({ chunkLength: z.number() }) }),
  z.object({ rid: z.number(), event: z.literal("Finished") }),
]);

export const UpdateMetadataSchema = z.object({
  rid: z.number(),
  version: z.string(),
  currentVersion: z.string(),
  date: z.string().nullable(),
  body: z.string().nullable(),
});

function toDownloadEvent(payload: z.infer<typeof ProgressPayloadSchema>): DownloadEvent {
  switch (payload.event) {
    case "Started":
      return { event: "Started", data: payload.data };
    case "Progress":
      return { event: "Progress", data: payload.data };
    case "Finished":
      return { event: "Finished" };
  }
}

/** A newer version found by `check`. Its archive is verified against the program's key before it is installed. */
export class Update {
  readonly rid: number;
  readonly version: string;
  readonly currentVersion: string;
  readonly date: string | null;
  readonly body: string | null;

  constructor(metadata: z.infer<typeof UpdateMetadataSchema>) {
    this.rid = metadata.rid;
    this.version = metadata.version;
    this.currentVersion = metadata.currentVersion;
    this.date = metadata.date;
    this.body = metadata.body;
  }

  /** Downloads and verifies the archive; a bad signature rejects and keeps nothing. */
  download(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    return this.withProgress("download", onEvent);
  }
  /** Installs the downloaded archive in place of the program's files (a restart runs it). */
  install(): Promise<void> {
    return invokePlugin<void>("updater", "install", { rid: this.rid });
  }
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    return this.withProgress("download_and_install", onEvent);
  }
  close(): Promise<void> {
    return closeResource(this.rid);
  }

  private async withProgress(fn: string, onEvent?: (event: DownloadEvent) => void): Promise<void> {
    const unlisten = onEvent
      ? await hostTransport().listen(UPDATER_PROGRESS_EVENT, (event) => {
          const parsed = ProgressPayloadSchema.safeParse(event.payload);
          if (!parsed.success || parsed.data.rid !== this.rid) return;
          onEvent(toDownloadEvent(parsed.data));
        })
      : undefined;
    try {
      await invokePlugin<void>("updater", fn, { rid: this.rid });
    } finally {
      unlisten?.();
    }
  }
}

/** Asks the update endpoints, in order, for a newer version; null when this one is the newest. */
export async function check(): Promise<Update | null> {
  const answer = await invokePlugin("updater", "check");
  return answer === null ? null : new Update(UpdateMetadataSchema.parse(answer));
}
