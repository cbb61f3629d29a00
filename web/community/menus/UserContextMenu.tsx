// The right-click menu of a person: volumes, local mutes and blocks, roles and moderation, each by rank.
import { Check } from "lucide-react";
import { useState } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import type { ModerateRequest } from "../../core/requests.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { roleDotColor } from "../../shell/ui/RoleChip.tsx";
import {
  ContextMenu,
  CopyMenuItem,
  MenuItem,
  MenuLabel,
  MenuSeparator,
  type MenuPosition,
} from "../../shell/ui/ContextMenu.tsx";
import { isInstrumentMuted, setInstrumentMuted } from "./instrument-mutes.ts";
import { userMenuModel } from "./user-menu-model.ts";
import { Slider } from "../../shell/ui/Slider.tsx";

interface Props {
  position: MenuPosition;
  userId: string;
  name: string;
  onClose(): void;
  noServer?: boolean;
}

function VolumeSlider({
  caption,
  label,
  percent,
  onChange,
}: {
  caption: string;
  label: string;
  percent: number;
  onChange(percent: number): void;
}) {
  return (
    <div className="px-2.5 py-1.5">
      <div className="flex items-center justify-between text-[12px] text-text-2">
        <span>{caption}</span>
        <span className={percent > 100 ? "text-accent" : ""}>{percent}%</span>
      </div>
      <Slider
        min={0}
        max={200}
        step={5}
        value={percent}
        aria-label={label}
        className="mt-1 w-full"
        onChange={onChange}
      />
    </div>
  );
}

/** A slider's percent over a gain the voice engine keeps per person. */
function useVolume(
  get: (userId: string) => number,
  set: (userId: string, gain: number) => void,
  userId: string,
) {
  const [percent, setPercent] = useState(() => Math.round(get(userId) * 100));
  const change = (next: number) => {
    setPercent(next);
    set(userId, next / 100);
  };
  return [percent, change] as const;
}

export function UserContextMenu({ position, userId, name, onClose, noServer = false }: Props) {
  const session = useSession();
  const server = noServer || !session.activeServerId ? null : session.getServer(session.activeServerId);
  const model = userMenuModel({
    myId: session.user?.id ?? null,
    targetId: userId,
    server,
    participantsOf: session.participantsOf,
    connectedRoomId: session.connectedRoomId,
  });
  const [volume, setVolume] = useVolume(session.getUserVolume, session.setUserVolume, userId);
  const [streamVolume, setStreamVolume] = useVolume(session.getStreamVolume, session.setStreamVolume, userId);

  const volumeBlock = (
    <VolumeSlider
      key="volume"
      caption="Volume"
      label={`Volume de ${name}`}
      percent={volume}
      onChange={setVolume}
    />
  );
  if (model.bot)
    return (
      <ContextMenu position={position} onClose={onClose}>
        <MenuLabel>{name}</MenuLabel>
        {volumeBlock}
      </ContextMenu>
    );

  const moderate = (action: ModerateRequest["action"], roomId: string | null = null) => {
    onClose();
    if (server)
      session
        .moderate(server.id, userId, action, roomId)
        .catch(ignoreFailure("the views follow the server as the session holds it"));
  };
  const member = model.member;
  const instrumentMuted = isInstrumentMuted(userId);

  return (
    <ContextMenu position={position} onClose={onClose}>
      <MenuLabel>{name}</MenuLabel>
      <CopyMenuItem label="Copiar ID" value={userId} hideValue onDone={onClose} />
      {model.self && <div className="px-2.5 py-1 text-[12px] text-text-3">Você</div>}
      {!model.self && (
        <>
          <MenuSeparator />
          {volumeBlock}
          {model.streamVolume && (
            <VolumeSlider
              caption="Volume da live"
              label={`Volume da live de ${name}`}
              percent={streamVolume}
              onChange={setStreamVolume}
            />
          )}
          <MenuItem onSelect={() => setVolume(volume === 0 ? 100 : 0)}>
            {volume === 0 ? "Tirar silêncio" : "Silenciar"}
          </MenuItem>
          <MenuItem
            danger={!instrumentMuted}
            onSelect={() => {
              setInstrumentMuted(userId, !instrumentMuted);
              onClose();
            }}
          >
            {instrumentMuted ? "Tirar mudo dos instrumentos" : "Mudo nos instrumentos"}
          </MenuItem>
          <MenuSeparator />
          <MenuItem
            danger={!session.isBlocked(userId)}
            onSelect={() => {
              onClose();
              session
                .toggleBlock(userId)
                .catch(ignoreFailure("the block list stays as the session holds it"));
            }}
          >
            {session.isBlocked(userId) ? "Desbloquear" : "Bloquear"}
          </MenuItem>
        </>
      )}
      {server && member && model.assignable.length > 0 && (
        <>
          <MenuSeparator />
          <MenuLabel>Cargos (marque quantos quiser)</MenuLabel>
          {model.assignable.map((role) => {
            const held = member.roleIds.includes(role.id);
            return (
              <MenuItem
                key={role.id}
                onSelect={() => {
                  const next = held
                    ? member.roleIds.filter((id) => id !== role.id)
                    : [...member.roleIds, role.id];
                  session
                    .setMemberRoles(server.id, userId, next)
                    .catch(ignoreFailure("the roles shown follow the server as the session holds it"));
                }}
              >
                <span
                  role="checkbox"
                  aria-checked={held}
                  className={`grid size-4 place-items-center rounded border ${held ? "border-accent bg-accent text-white" : "border-line"}`}
                >
                  {held && <Check size={12} aria-hidden />}
                </span>
                <span className="size-2.5 rounded-full" style={{ background: roleDotColor(role) }} />
                <span className="truncate">{role.name}</span>
              </MenuItem>
            );
          })}
        </>
      )}
      {model.moveTargets.length > 0 && (
        <>
          <MenuSeparator />
          <MenuLabel>Mover para</MenuLabel>
          {model.moveTargets.map((room) => (
            <MenuItem key={room.id} onSelect={() => moderate("move", room.id)}>
              {room.name}
            </MenuItem>
          ))}
        </>
      )}
      {model.mayModerateVoice && (
        <>
          <MenuSeparator />
          <MenuLabel>Moderação</MenuLabel>
          {model.room && <MenuItem onSelect={() => moderate("disconnect")}>Desconectar da sala</MenuItem>}
          <MenuItem onSelect={() => moderate(member?.voiceMuted ? "unmute" : "mute")}>
            {member?.voiceMuted ? "Desmutar no servidor" : "Mutar no servidor"}
          </MenuItem>
        </>
      )}
      {model.mayKickBan && (
        <>
          <MenuSeparator />
          <MenuItem danger onSelect={() => moderate("kick")}>
            Expulsar do servidor
          </MenuItem>
          <MenuItem danger onSelect={() => moderate("ban")}>
            Banir do servidor
          </MenuItem>
        </>
      )}
    </ContextMenu>
  );
}
