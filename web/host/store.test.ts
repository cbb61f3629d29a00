import { afterEach, describe, expect, it } from "vitest";
import { createFakeHost, fakeErrors, fakeHostPerTest } from "./fake.ts";
import { getStore, loadStore } from "./store.ts";

const { use } = fakeHostPerTest(afterEach);

describe("store", () => {
  it("shares one map per file between windows and writes the file only on save", async () => {
    const main = use(createFakeHost());
    const prefs = await loadStore("prefs.json", { autoSave: false });
    await prefs.set("dravo.accent", "#112233");

    use(main.network.window("call-widget"));
    const widgetPrefs = await loadStore("prefs.json");
    expect(await widgetPrefs.get("dravo.accent")).toBe("#112233");
    expect(main.network.files.get("prefs.json")).toBeUndefined();

    await widgetPrefs.save();
    expect(main.network.files.get("prefs.json")).toEqual({ "dravo.accent": "#112233" });
  });

  it("answers every query of the map", async () => {
    use(createFakeHost());
    const store = await loadStore("prefs.json", { defaults: { "dravo.sfx": "on" } });
    await store.set("dravo.status", "dnd");
    expect(await store.has("dravo.status")).toBe(true);
    expect(await store.get("dravo.missing")).toBeUndefined();
    expect(await store.keys()).toEqual(["dravo.sfx", "dravo.status"]);
    expect(await store.values()).toEqual(["on", "dnd"]);
    expect(await store.entries()).toEqual([
      ["dravo.sfx", "on"],
      ["dravo.status", "dnd"],
    ]);
    expect(await store.length()).toBe(2);
    expect(await store.delete("dravo.status")).toBe(true);
    expect(await store.delete("dravo.status")).toBe(false);
    await store.clear();
    expect(await store.length()).toBe(0);
    await store.reset();
    expect(await store.entries()).toEqual([["dravo.sfx", "on"]]);
  });

  it("reloads what the file holds, dropping unsaved changes", async () => {
    const main = use(createFakeHost());
    main.network.files.set("prefs.json", { "dravo.uiScale": "1.1" });
    const store = await loadStore("prefs.json");
    await store.set("dravo.uiScale", "0.9");
    await store.reload();
    expect(await store.get("dravo.uiScale")).toBe("1.1");
    expect(await getStore("prefs.json")).not.toBeNull();
    expect(await getStore("other.json")).toBeNull();
  });

  it.each(["../prefs.json", "/etc/passwd", "sub/prefs.json", "..", "", "a\\b.json"])(
    "refuses the path %j",
    async (path) => {
      use(createFakeHost());
      await expect(loadStore(path)).rejects.toBe(fakeErrors.storePath(path));
    },
  );
});
