import { describe, expect, it } from "vitest";
import { systemName } from "../../shell/platform/os.ts";
import {
  meterSegments,
  qualityOf,
  shareSetupTarget,
  statusChoices,
  statusLine,
  voiceStateLine,
} from "./panel-model.ts";

describe("where a share request leads", () => {
  it.each([
    ["native", false, false, "picker"],
    ["native", true, false, "native-options"],
    // A browser share running does not count on the native side.
    ["native", false, true, "picker"],
    ["browser", false, false, "quality"],
    ["browser", false, true, "browser-options"],
  ] as const)("%s, native %s, browser %s → %s", (kind, native, browser, target) => {
    expect(shareSetupTarget(kind, native, browser)).toBe(target);
  });
});

describe("quality dialog's start from the stored preset", () => {
  it.each([
    ["1080p30", "1080p", "30"],
    ["1080p60", "1080p", "60"],
    ["480p60", "480p", "60"],
    ["720p30", "720p", "30"],
    ["nonsense", "720p", "30"],
  ])("%s → %s %s", (id, resolution, fps) => {
    expect(qualityOf(id)).toEqual({ resolution, fps });
  });
});

describe("status line under the name", () => {
  const base = { gatewayConnected: true, deafened: false, muted: false, status: "online" as const };
  it.each([
    [
      { ...base, gatewayConnected: false, deafened: true, muted: true, status: "dnd" as const },
      "Reconectando…",
    ],
    [{ ...base, deafened: true, muted: true }, "Ensurdecido"],
    [{ ...base, muted: true, status: "invisible" as const }, "Mudo"],
    [{ ...base, status: "dnd" as const }, "Ocupado"],
    [{ ...base, status: "invisible" as const }, "Invisível"],
    [base, "Disponível"],
  ])("%o → %s", (s, line) => {
    expect(statusLine(s)).toBe(line);
  });

  it("the latency shows only above 0", () => {
    expect(voiceStateLine(0)).toBe("Em voz");
    expect(voiceStateLine(42)).toBe("Em voz · 42 ms");
    expect(voiceStateLine(42, true)).toBe("Reconectando…");
  });

  it("Ocupado names the system the program runs on", () => {
    const busy = (os: "linux" | "windows") =>
      statusChoices(systemName(os)).find((c) => c.status === "dnd")?.hint;
    expect(busy("linux")).toBe("Sem notificações do Linux");
    expect(busy("windows")).toBe("Sem notificações do Windows");
  });
});

describe("microphone test meter", () => {
  const lit = (looks: string[]) => looks.filter((l) => l !== "dark").length;
  it.each([
    [null, 0],
    [-90, 0],
    [-45, 10],
    [-44, 11],
    [0, 20],
    [12, 20],
  ])("%s dB lights %i segments", (db, count) => {
    expect(lit(meterSegments(db, true, true))).toBe(count);
  });

  it("colours: accent up to 16, danger above, grey while the gate is closed, nothing when not testing", () => {
    const full = meterSegments(0, true, true);
    expect(full.slice(15, 18)).toEqual(["accent", "accent", "danger"]);
    expect(new Set(meterSegments(0, true, false))).toEqual(new Set(["grey"]));
    expect(lit(meterSegments(0, false, true))).toBe(0);
  });
});
