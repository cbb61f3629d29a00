import { GripVertical, ListChecks, X } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { api } from "../../core/api.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { GatewayClient } from "../../core/gateway-client.ts";
import type { Quest, Server } from "../../core/records.ts";
import { tokenStore } from "../../core/token-store.ts";
import { platform } from "../platform/platform.ts";
import { PREF_KEYS } from "../prefs/keys.ts";
import { readPref } from "../prefs/storage.ts";
import { useTransparentPage } from "./useTransparentPage.ts";
import { IconButton } from "../ui/IconButton.tsx";

/** The active server chosen in the main window, followed as it changes there. */
function useActiveServerId(): string | null {
  const [activeId, setActiveId] = useState(() => readPref(PREF_KEYS.activeServerId));
  useEffect(() => {
    const follow = (event: StorageEvent) => {
      if (event.key === PREF_KEYS.activeServerId) setActiveId(event.newValue);
    };
    window.addEventListener("storage", follow);
    return () => window.removeEventListener("storage", follow);
  }, []);
  return activeId;
}

/** True once this window has the signed-in token: in the desktop program it comes from protected storage. */
function useTokenLoaded(): boolean {
  const [loaded, setLoaded] = useState(false);
  useEffect(() => {
    let gone = false;
    void tokenStore.load().finally(() => !gone && setLoaded(true));
    return () => {
      gone = true;
    };
  }, []);
  return loaded;
}

/** The overlay window's root: the quests of the server open in the main window, over a game. */
export function OverlayWindow() {
  useTransparentPage();
  const activeId = useActiveServerId();
  const tokenLoaded = useTokenLoaded();
  const [servers, setServers] = useState<Server[]>([]);
  const [quests, setQuests] = useState<Quest[]>([]);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!tokenLoaded) return;
    let gone = false;
    api.getBootstrap().then(
      (boot) => {
        if (gone) return;
        setServers(boot.servers);
        setError(null);
      },
      () => !gone && setError("Sem conexão."),
    );
    const gateway = new GatewayClient();
    gateway.on("ready", (payload) => setServers(payload.servers));
    gateway.on("questsUpdate", ({ serverId, quests: list }) => {
      if (serverId === readPref(PREF_KEYS.activeServerId)) setQuests(list);
    });
    gateway.start();
    return () => {
      gone = true;
      gateway.stop();
    };
  }, [tokenLoaded]);

  useEffect(() => {
    if (!activeId || !tokenLoaded) return;
    let current = true;
    api
      .getQuests(activeId)
      .then(
        ({ quests: list }) => current && setQuests(list),
        ignoreFailure("the overlay keeps the quests it has"),
      );
    return () => {
      current = false;
    };
  }, [activeId, tokenLoaded]);

  // Only the server open in the main window: another one would show "no quests" for quests never asked for.
  const server = servers.find((s) => s.id === activeId) ?? null;
  const ordered = useMemo(
    () => [...quests.filter((q) => !q.done), ...quests.filter((q) => q.done)],
    [quests],
  );
  const open = quests.filter((q) => !q.done).length;

  const toggle = (quest: Quest) => {
    const done = !quest.done;
    setQuests((list) => list.map((q) => (q.id === quest.id ? { ...q, done } : q)));
    void api.updateQuest(quest.id, { done }).catch(ignoreFailure("the overlay keeps the user's tick"));
  };

  return (
    <div data-root="overlay" className="flex h-screen flex-col p-1.5 text-white">
      <div
        className="flex min-h-0 flex-1 flex-col overflow-hidden rounded-xl ring-1 ring-white/10"
        style={{ background: "rgba(5,5,6,0.72)" }}
      >
        <div data-drag-region="" className="flex h-7 shrink-0 items-center gap-1.5 px-2 text-[12px]">
          <ListChecks size={14} className="text-accent" aria-hidden />
          <span className="min-w-0 flex-1 truncate font-semibold">{server?.name ?? "Missões"}</span>
          <span className="text-white/60">{open}</span>
          <GripVertical size={14} className="text-white/40" aria-hidden />
          <IconButton
            icon={X}
            iconSize={12}
            label="Fechar overlay"
            onClick={() => void platform.toggleOverlay().catch(ignoreFailure("the overlay stays open"))}
            className="flex h-5 w-5 items-center justify-center rounded text-white/70 hover:bg-white/10"
          />
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-2">
          {error && <p className="text-[12px] text-red-400">{error}</p>}
          {!server && !error && (
            <p className="text-[12px] text-white/60">Abra um servidor na janela principal.</p>
          )}
          {server && quests.length === 0 && (
            <p className="text-[12px] text-white/60">Sem missões — adicione na aba Missões do servidor.</p>
          )}
          {ordered.map((quest) => (
            <button
              key={quest.id}
              type="button"
              onClick={() => toggle(quest)}
              className="flex w-full items-center gap-2 py-1 text-left"
            >
              <span
                className={`flex h-3.5 w-3.5 shrink-0 items-center justify-center rounded-sm ring-1 ring-white/30 ${quest.done ? "bg-accent" : ""}`}
                aria-hidden
              >
                {quest.done && "✓"}
              </span>
              <span className={`text-[12px] ${quest.done ? "text-white/50 line-through" : ""}`}>
                {quest.title}
              </span>
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
