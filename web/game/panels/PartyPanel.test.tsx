import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import type { Party, PartyMember } from "../core/records.ts";
import { PartyPanel } from "./PartyPanel.tsx";

afterEach(cleanup);

const look = { fur: "orange", pattern: "tabby", eyes: "green", hat: "none" } as PartyMember["look"];
const member = (userId: string, name: string, leader = false): PartyMember => ({
  userId,
  name,
  look,
  leader,
  room: { ownerId: "place:lobby", ownerName: "" },
});
const noop = () => {};
const handlers = { onInvite: noop, onGoTo: noop, onKick: noop, onLead: noop, onCall: noop, onLeave: noop };

it("a full party of 4 and 1 pending disables every invitation, and names stay text", () => {
  const evil = "<img src=x onerror=alert(1)>";
  const party: Party = {
    id: "p",
    members: [member("me", "Eu", true), member("b", evil), member("c", "Cid"), member("d", "Dan")],
    pending: [{ userId: "e", name: "Eva" }],
  };
  const cats = Object.fromEntries(
    ["me", "b", "c", "d", "e", "f", "g"].map((id) => [id, { name: id === "f" ? "Fê" : "Gil", look }]),
  );
  const { container } = render(
    <PartyPanel party={party} selfId="me" hereId="place:lobby" cats={cats} {...handlers} />,
  );
  const invites = screen.getAllByRole("button", { name: "Convidar" });
  expect(invites).toHaveLength(2);
  for (const button of invites) {
    expect((button as HTMLButtonElement).disabled).toBe(true);
    expect(button.title).toBe("O grupo está cheio");
  }
  expect(screen.getByText("Eva ainda não respondeu")).toBeTruthy();
  expect(screen.getByRole("button", { name: `Passar a liderança pra ${evil}` })).toBeTruthy();
  expect(screen.getByRole("button", { name: `Tirar ${evil} do grupo` })).toBeTruthy();
  expect(container.querySelector("img")).toBeNull();
  expect(screen.getByText("Eu (você)")).toBeTruthy();
});
