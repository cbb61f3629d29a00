import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { createFakeHost, type FakeHost } from "../../host/fake.ts";

let host: FakeHost;
let widget: FakeHost;
let undo: () => void;
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
  vi.resetModules();
  localStorage.clear();
  host = createFakeHost();
  widget = createFakeHost({ label: "party-widget", network: host.network });
  undo = widget.install();
});
afterEach(() => {
  cleanup();
  undo();
  vi.useRealTimers();
});

it("the party widget goes where it was left, shows and hides on the game's word, and tells when it is closed", async () => {
  localStorage.setItem("dravo.widget.position", JSON.stringify({ x: 900, y: 80 }));
  const { PartyWidgetWindow } = await import("./PartyWidgetWindow.tsx");
  render(<PartyWidgetWindow />);
  await settle();
  expect(widget.state.position).toEqual({ x: 900, y: 80 });
  expect(screen.getByText("Esperando o grupo conversar…")).toBeTruthy();
  expect(screen.getByLabelText("Mover o widget").textContent).toBe("⠿GRUPO");

  await act(() => host.network.emit("party-widget:visibility", { visible: false }));
  await settle();
  expect(widget.state.visible).toBe(false);
  await act(() => host.network.emit("party-widget:visibility", { visible: true }));
  await settle();
  expect(widget.state.visible).toBe(true);

  const closed = vi.fn();
  await host.listen("party-widget:closed", closed);
  fireEvent.click(screen.getByRole("button", { name: "Fechar o widget" }));
  await settle();
  expect(widget.state.visible).toBe(false);
  expect(closed).toHaveBeenCalledOnce();
});
