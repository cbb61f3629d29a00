import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import type { Profile } from "../../core/records.ts";
import { makeSignedInSession } from "../../core/session/session-fakes.ts";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { ProfileSection } from "./ProfileSection.tsx";

const me = { id: "me", name: "Eu", username: "eu" };
const getProfile = vi.spyOn(api, "getProfile");
const updateProfile = vi.spyOn(api, "updateProfile");

const profile = (badges: string[]): Profile => ({
  user: me,
  banner: null,
  bio: null,
  decoration: "fire",
  badges,
  cardFrame: null,
});

function mount(badges: string[]) {
  getProfile.mockResolvedValue(profile(badges));
  const env = makeSignedInSession(me, []);
  render(
    <SessionProvider deps={() => env.deps}>
      <ProfileSection />
    </SessionProvider>,
  );
}

beforeEach(() => {
  getProfile.mockReset();
  updateProfile.mockReset();
});
afterEach(cleanup);

const frameButtons = (group: string) =>
  [...screen.getByRole("group", { name: group }).querySelectorAll("button")] as HTMLButtonElement[];

describe("profile section", () => {
  it("locks badge frames for a plain user and opens every one to a CEO", async () => {
    mount([]);
    await waitFor(() => expect(screen.getByRole("button", { name: /Fogo/, pressed: true })).toBeTruthy());
    expect(frameButtons("Moldura do avatar").filter((b) => b.title === "Moldura exclusiva")).toHaveLength(2);
    const lockedCards = frameButtons("Moldura do card").filter((b) => b.disabled);
    expect(lockedCards.map((b) => b.title)).toContain("Só pra quem tem o selo CEO");
    expect(screen.getByText(/Você ainda não tem selos/)).toBeTruthy();
    cleanup();
    mount(["ceo", "__proto__"]);
    await screen.findByText("👑 CEO");
    expect(frameButtons("Moldura do avatar").filter((b) => b.textContent?.includes("🔒"))).toEqual([]);
    expect(frameButtons("Moldura do card").filter((b) => b.disabled)).toEqual([]);
  });

  it("saves a chosen frame, and shows the refusal under its grid with the old choice kept", async () => {
    mount([]);
    await screen.findByRole("button", { name: /Fogo/, pressed: true });
    updateProfile.mockResolvedValueOnce(undefined);
    fireEvent.click(screen.getByRole("button", { name: /Gatinhos/ }));
    await screen.findByRole("button", { name: /Gatinhos/, pressed: true });
    expect(updateProfile).toHaveBeenLastCalledWith({ decoration: "cats" });
    // A locked frame sends nothing.
    fireEvent.click(screen.getByRole("button", { name: /Realeza/ }));
    expect(updateProfile).toHaveBeenCalledTimes(1);
    updateProfile.mockRejectedValueOnce(new Error("Moldura indisponível."));
    fireEvent.click(screen.getByRole("button", { name: /Neon/ }));
    await screen.findByText("Moldura indisponível.");
    expect(screen.getByRole("button", { name: /Gatinhos/, pressed: true })).toBeTruthy();
  });
});
