import { afterEach, describe, expect, it } from "vitest";
import { createFakeHost, fakeHostPerTest } from "./fake.ts";
import { check, type DownloadEvent } from "./updater.ts";

const { use } = fakeHostPerTest(afterEach);

describe("updater", () => {
  it("finds nothing when no newer version is published", async () => {
    use(createFakeHost());
    expect(await check()).toBeNull();
  });

  it("downloads with progress events in order, then installs", async () => {
    const main = use(createFakeHost());
    main.network.update = { version: "0.1.173", body: "Correções", chunks: [10, 30] };
    const update = await check();
    expect(update).toMatchObject({ version: "0.1.173", currentVersion: "0.1.172", body: "Correções" });
    const events: DownloadEvent[] = [];
    await update!.download((event) => events.push(event));
    expect(events).toEqual([
      { event: "Started", data: { contentLength: 40 } },
      { event: "Progress", data: { chunkLength: 10 } },
      { event: "Progress", data: { chunkLength: 30 } },
      { event: "Finished" },
    ]);
    expect(main.listenerCount("updater:progress")).toBe(0);
    await update!.install();
    expect(main.network.installed).toEqual(["0.1.173"]);
  });

  it("rejects a failed verification with its text and installs nothing", async () => {
    const main = use(createFakeHost());
    main.network.update = { version: "0.1.173", failWith: "Assinatura da atualização inválida." };
    const update = await check();
    await expect(update!.downloadAndInstall(() => {})).rejects.toBe("Assinatura da atualização inválida.");
    expect(main.network.installed).toEqual([]);
    expect(main.listenerCount("updater:progress")).toBe(0);
  });
});
