import { describe, expect, it, vi } from "vitest";
import { createLogSender, createUpdateFlow, updateButtonLabel, type UpdateStatus } from "./about-flows.ts";

function record() {
  const seen: UpdateStatus[] = [];
  return { seen, set: (status: UpdateStatus) => void seen.push(status) };
}

describe("update status", () => {
  it.each([
    ["an update found", async () => ({ version: "0.1.173" }), { kind: "available", version: "0.1.173" }],
    ["nothing found", async () => null, { kind: "latest" }],
    [
      "a failed check, not taken for nothing found",
      async () => Promise.reject(new Error("offline")),
      { kind: "failed" },
    ],
  ])("checks: %s", async (_name, checkForUpdate, last) => {
    const { seen, set } = record();
    await createUpdateFlow({ checkForUpdate, installUpdate: async () => {} }, set).check();
    expect(seen).toEqual([{ kind: "checking" }, last]);
  });

  it("installs with progress, unknown at first, and falls back to idle on a failure", async () => {
    const { seen, set } = record();
    const installUpdate = vi.fn(async (progress?: (p: number | null) => void) => {
      progress?.(null);
      progress?.(40);
      throw new Error("bad signature");
    });
    await createUpdateFlow({ checkForUpdate: async () => null, installUpdate }, set).install();
    expect(seen).toEqual([
      { kind: "installing", progress: null },
      { kind: "installing", progress: null },
      { kind: "installing", progress: 40 },
      { kind: "idle" },
    ]);
    expect(seen.slice(0, 3).map(updateButtonLabel)).toEqual(["Baixando…", "Baixando…", "Baixando… 40%"]);
    expect(updateButtonLabel({ kind: "checking" })).toBe("Procurando…");
    expect(updateButtonLabel({ kind: "latest" })).toBe("Procurar atualização");
    expect(updateButtonLabel({ kind: "failed" })).toBe("Procurar atualização");
  });
});

describe("sending the logs", () => {
  function sender(send: (text: string) => Promise<unknown>) {
    let dismiss = () => {};
    const alerts: string[] = [];
    const busy: boolean[] = [];
    const run = createLogSender({
      build: async () => "export",
      send,
      alert: ({ title }) => {
        alerts.push(title);
        return new Promise<void>((resolve) => (dismiss = resolve));
      },
      onBusy: (b) => void busy.push(b),
    });
    return { run, alerts, busy, dismiss: () => dismiss() };
  }

  it("sends once for a double click, and is free again once the dialog is dismissed", async () => {
    const send = vi.fn(async () => ({}));
    const s = sender(send);
    const first = s.run();
    const second = s.run();
    await vi.waitFor(() => expect(s.alerts).toEqual(["Logs enviados"]));
    await second;
    expect(send).toHaveBeenCalledTimes(1);
    expect(s.busy).toEqual([true]);
    s.dismiss();
    await first;
    expect(s.busy).toEqual([true, false]);
    void s.run();
    await vi.waitFor(() => expect(send).toHaveBeenCalledTimes(2));
  });

  it("reports a failed upload by its own dialog", async () => {
    const s = sender(async () => Promise.reject(new Error("500")));
    void s.run();
    await vi.waitFor(() => expect(s.alerts).toEqual(["Não deu pra enviar"]));
  });
});
