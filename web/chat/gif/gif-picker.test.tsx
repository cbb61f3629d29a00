import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../core/api-error.ts";
import { api } from "../../core/api.ts";
import type { GifSearchResult } from "../../core/records.ts";
import { SEND_ERROR } from "../view/Composer.tsx";
import { renderComposer } from "../view/composer-testing.tsx";
import { forgetGifConfig, gifAnswerOf } from "./gif-search.ts";
import { GifPicker } from "./GifPicker.tsx";

const gif = (id: string, title = id) => ({
  id,
  url: `https://gifs.exemplo.com/${id}.gif`,
  preview: `https://gifs.exemplo.com/${id}-p.gif`,
  width: 40,
  height: 30,
  title,
});

/** A search whose answers the test hands out by hand, in any order. */
function controlledSearch() {
  const pending: { query: string; resolve(a: GifSearchResult): void; reject(e: unknown): void }[] = [];
  const spy = vi
    .spyOn(api, "searchGifs")
    .mockImplementation(
      (query: string) =>
        new Promise<GifSearchResult>((resolve, reject) => pending.push({ query, resolve, reject })),
    );
  return { spy, pending, queries: () => spy.mock.calls.map((c) => c[0]) };
}

const field = () => screen.getByRole("textbox", { name: "Buscar GIF" });
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const flush = () => act(async () => {});

beforeEach(() => forgetGifConfig());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("GIF search", () => {
  it("searches trending at once, typed words 300 ms after the last key, and a cleared field at once", async () => {
    vi.useFakeTimers();
    const search = controlledSearch();
    render(<GifPicker onPick={() => {}} onClose={() => {}} />);
    expect(document.activeElement).toBe(field());
    expect(search.queries()).toEqual([""]);
    type("g");
    act(() => void vi.advanceTimersByTime(200));
    type("ga");
    act(() => void vi.advanceTimersByTime(200));
    type(" gato ");
    act(() => void vi.advanceTimersByTime(299));
    expect(search.queries()).toEqual([""]);
    act(() => void vi.advanceTimersByTime(1));
    expect(search.queries()).toEqual(["", "gato"]);
    type("");
    expect(search.queries()).toEqual(["", "gato", ""]);
    expect(search.spy.mock.calls.every((c) => c[1] === 24)).toBe(true);
  });

  it("drops an answer that comes after a further change; keeps results dimmed while the next runs", async () => {
    vi.useFakeTimers();
    const search = controlledSearch();
    render(<GifPicker onPick={() => {}} onClose={() => {}} />);
    expect(screen.getByText("Carregando…")).toBeTruthy();
    expect(screen.getByText("Em alta")).toBeTruthy();
    type("gato");
    act(() => void vi.advanceTimersByTime(300));
    await act(async () => search.pending[0].resolve({ gifs: [gif("velho")], provider: "tenor" }));
    expect(screen.queryByTitle("velho")).toBeNull();
    await act(async () => search.pending[1].resolve({ gifs: [gif("g1", "Gato 1")], provider: "tenor" }));
    expect(screen.getByTitle("Gato 1")).toBeTruthy();
    expect(screen.getByText("Resultados")).toBeTruthy();
    expect(screen.getByText("Powered by Tenor")).toBeTruthy();
    type("gato bravo");
    act(() => void vi.advanceTimersByTime(300));
    const grid = screen.getByTitle("Gato 1").parentElement!;
    expect(grid.style.opacity).toBe("0.6");
    await act(async () => search.pending[2].resolve({ gifs: [], provider: "tenor" }));
    expect(screen.getByText("Nada encontrado pra “gato bravo”.")).toBeTruthy();
  });

  it("tells a failure in the service's words, or its own", async () => {
    const search = controlledSearch();
    render(<GifPicker onPick={() => {}} onClose={() => {}} />);
    await act(async () =>
      search.pending[0].reject(new ApiError(502, "gif_provider", "O provedor não respondeu.")),
    );
    expect(screen.getByText("O provedor não respondeu.").className).toContain("text-danger");
    type(" ");
    await act(async () => search.pending[1].reject("nada"));
    expect(screen.getByText("Não deu pra buscar.")).toBeTruthy();
  });

  it("keeps only items that are GIF records with web addresses, whatever the provider sends", () => {
    const cases: [string, unknown, string[]][] = [
      ["a good item", { gifs: [gif("a")], provider: "klipy" }, ["a"]],
      ["script address", { gifs: [{ ...gif("b"), url: "javascript:alert(1)" }, gif("a")] }, ["a"]],
      ["data preview", { gifs: [{ ...gif("b"), preview: "data:image/gif;base64,R0lG" }] }, []],
      ["relative address", { gifs: [{ ...gif("b"), url: "/x.gif" }] }, []],
      ["zero size", { gifs: [{ ...gif("b"), width: 0 }] }, []],
      ["no list", { gifs: "nada" }, []],
      ["not an object", null, []],
    ];
    for (const [name, raw, ids] of cases)
      expect(
        gifAnswerOf(raw).gifs.map((g) => g.id),
        name,
      ).toEqual(ids);
    const { gifs, provider } = gifAnswerOf({ gifs: [{ ...gif("c"), title: undefined }], provider: "outro" });
    expect([gifs[0].title, provider]).toEqual(["", null]);
  });
});

describe("GIF button in the composer", () => {
  it("sends a picked GIF's address alone, closes the picker and focuses the input", async () => {
    vi.spyOn(api, "getGifConfig").mockResolvedValue({ enabled: true, provider: "giphy" });
    const search = controlledSearch();
    const { send } = renderComposer();
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Emojis" }));
    fireEvent.click(screen.getByRole("button", { name: "GIF" }));
    expect(screen.queryByRole("dialog", { name: "Emojis" })).toBeNull();
    await act(async () => search.pending[0].resolve({ gifs: [gif("a", "<b>Gato</b>")], provider: "giphy" }));
    expect(screen.getByText("Powered by GIPHY")).toBeTruthy();
    // A title is only ever text.
    expect(document.querySelector("b")).toBeNull();
    fireEvent.click(screen.getByTitle("<b>Gato</b>"));
    expect(send).toHaveBeenCalledWith("https://gifs.exemplo.com/a.gif", null);
    expect(screen.queryByRole("dialog", { name: "GIFs" })).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Mensagem" }));
  });

  it("shows the send error when a picked GIF cannot go out", async () => {
    vi.spyOn(api, "getGifConfig").mockResolvedValue({ enabled: true, provider: null });
    const search = controlledSearch();
    const errors: (string | null)[] = [];
    const { send } = renderComposer(null, (line) => errors.push(line));
    send.mockReturnValue(false);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "GIF" }));
    await act(async () => search.pending[0].resolve({ gifs: [gif("a", "Gato")], provider: "tenor" }));
    fireEvent.click(screen.getByTitle("Gato"));
    expect(errors.at(-1)).toBe(SEND_ERROR);
  });

  it("closes on a press outside or Escape, not on its own button", async () => {
    vi.spyOn(api, "getGifConfig").mockResolvedValue({ enabled: true, provider: null });
    controlledSearch();
    renderComposer();
    await flush();
    const button = screen.getByRole("button", { name: "GIF" });
    fireEvent.click(button);
    fireEvent.mouseDown(button);
    expect(screen.getByRole("dialog", { name: "GIFs" })).toBeTruthy();
    fireEvent.click(button);
    expect(screen.queryByRole("dialog", { name: "GIFs" })).toBeNull();
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByRole("button", { name: "fora" }));
    expect(screen.queryByRole("dialog", { name: "GIFs" })).toBeNull();
    fireEvent.click(button);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "GIFs" })).toBeNull();
  });

  it("has no GIF button when the configuration is off or cannot be loaded, for the page's life", async () => {
    const config = vi
      .spyOn(api, "getGifConfig")
      .mockRejectedValueOnce(new ApiError(0, "network", "Servidor fora do ar. Tente de novo."));
    renderComposer();
    await flush();
    expect(screen.queryByRole("button", { name: "GIF" })).toBeNull();
    cleanup();
    config.mockResolvedValue({ enabled: true, provider: null });
    renderComposer();
    await flush();
    expect(screen.queryByRole("button", { name: "GIF" })).toBeNull();
    expect(config).toHaveBeenCalledTimes(1);
  });
});
