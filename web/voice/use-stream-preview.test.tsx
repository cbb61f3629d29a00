import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useStreamPreviewFrom, type PreviewSource, type StreamPreview } from "./use-stream-preview.ts";

/** A screen track that plays into the element it is attached to, once the test gives it a frame. */
class FakeScreenTrack {
  element: HTMLVideoElement | null = null;
  attached = 0;
  detached = 0;
  attach(element: HTMLVideoElement) {
    this.element = element;
    this.attached++;
    return element;
  }
  detach(element: HTMLVideoElement) {
    if (this.element === element) this.element = null;
    this.detached++;
    return element;
  }
  /** Sets the size the element reports and fires its first-frame event. */
  frame(width: number, height: number) {
    const element = this.element!;
    Object.defineProperty(element, "videoWidth", { configurable: true, value: width });
    Object.defineProperty(element, "videoHeight", { configurable: true, value: height });
    element.dispatchEvent(new Event("loadeddata"));
  }
}

let drawn: { width: number; height: number }[] = [];
let encodeFails = false;

beforeEach(() => {
  vi.useFakeTimers();
  drawn = [];
  encodeFails = false;
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    return { drawImage: () => drawn.push({ width: this.width, height: this.height }) } as never;
  });
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockImplementation(function (this: HTMLCanvasElement) {
    if (encodeFails) throw new DOMException("tainted", "SecurityError");
    return `data:image/jpeg;${this.width}x${this.height};${drawn.length}`;
  });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function mount(enabled = true) {
  const peeks: [string, boolean][] = [];
  const track = new FakeScreenTrack();
  let available = true;
  const latest: { preview: StreamPreview | null } = { preview: null };
  let tick = 0;
  const source = (): PreviewSource => ({
    peekStream: (userId, on) => peeks.push([userId, on]),
    screenTrackOf: () => (available ? track : null),
    roomTick: tick,
  });
  // A stable function, as the session's actions are.
  const stable = source();
  function Tile({ on }: { on: boolean }) {
    const preview = useStreamPreviewFrom({ ...stable, roomTick: tick }, "u1", on);
    latest.preview = preview;
    return preview.peeking ? <video ref={preview.videoRef} /> : null;
  }
  const view = render(<Tile on={enabled} />);
  return {
    peeks,
    track,
    get preview() {
      return latest.preview!;
    },
    rerender: (on: boolean) => view.rerender(<Tile on={on} />),
    /** The track goes or comes back, as a room change tells. */
    setAvailable(on: boolean) {
      available = on;
      tick++;
      view.rerender(<Tile on={true} />);
    },
    unmount: () => view.unmount(),
  };
}

describe("stream previews", () => {
  it("peeks at once, takes one 320 px frame as a JPEG and lets the peek go; again 45 s later", () => {
    const m = mount();
    expect(m.peeks).toEqual([["u1", true]]);
    expect(m.preview.peeking).toBe(true);
    act(() => m.track.frame(1280, 720));
    expect(drawn).toEqual([{ width: 320, height: 180 }]);
    expect(m.preview.snapshot).toBe("data:image/jpeg;320x180;1");
    expect([m.preview.peeking, m.peeks.at(-1), m.track.detached]).toEqual([false, ["u1", false], 1]);

    act(() => vi.advanceTimersByTime(45_000));
    expect([m.preview.peeking, m.peeks.at(-1)]).toEqual([true, ["u1", true]]);
    // A very tall source still yields at least one row; the old snapshot shows until the new one comes.
    expect(m.preview.snapshot).toBe("data:image/jpeg;320x180;1");
    act(() => m.track.frame(4000, 2));
    expect(m.preview.snapshot).toBe("data:image/jpeg;320x1;2");
  });

  it("waits 200 ms more while the element reports no width", () => {
    const m = mount();
    act(() => m.track.frame(0, 0));
    expect(m.preview.snapshot).toBeNull();
    act(() => {
      Object.defineProperty(m.track.element!, "videoWidth", { configurable: true, value: 640 });
      Object.defineProperty(m.track.element!, "videoHeight", { configurable: true, value: 480 });
      vi.advanceTimersByTime(199);
    });
    expect(m.preview.snapshot).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(m.preview.snapshot).toBe("data:image/jpeg;320x240;1");
  });

  it("gives up after 8 s without a frame and keeps the old snapshot; a failed encoding keeps it too", () => {
    const m = mount();
    act(() => m.track.frame(640, 360));
    const first = m.preview.snapshot;
    act(() => vi.advanceTimersByTime(45_000));
    act(() => vi.advanceTimersByTime(7_999));
    expect(m.preview.peeking).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect([m.preview.peeking, m.peeks.at(-1), m.preview.snapshot]).toEqual([false, ["u1", false], first]);

    encodeFails = true;
    act(() => vi.advanceTimersByTime(45_000 - 8_000));
    act(() => m.track.frame(640, 360));
    expect([m.preview.peeking, m.preview.snapshot]).toEqual([false, first]);
  });

  it("shows the element only while a track exists, attaches once it comes, and cleans up when the tile goes", () => {
    const m = mount();
    act(() => m.setAvailable(false));
    expect(m.preview.peeking).toBe(false);
    expect(m.peeks).toEqual([["u1", true]]);
    act(() => m.setAvailable(true));
    expect([m.preview.peeking, m.track.element !== null]).toEqual([true, true]);
    m.unmount();
    expect([m.peeks.at(-1), m.track.element]).toEqual([["u1", false], null]);
    expect(m.track.attached).toBe(m.track.detached);
  });

  it("does not peek while disabled, and ends a running peek when disabled", () => {
    const m = mount(false);
    act(() => vi.advanceTimersByTime(60_000));
    expect(m.peeks).toEqual([]);
    act(() => m.rerender(true));
    expect(m.peeks).toEqual([["u1", true]]);
    act(() => m.rerender(false));
    expect([m.peeks.at(-1), m.preview.peeking]).toEqual([["u1", false], false]);
  });
});
