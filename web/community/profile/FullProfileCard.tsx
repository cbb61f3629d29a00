// "Perfil completo": the large card of one person, over everything but the image viewer.
import { Gamepad2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { api } from "../../core/api.ts";
import { failureText } from "../../core/failures.ts";
import type { Profile } from "../../core/records.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { STATUS_COLOURS } from "../../shell/avatar/avatar-looks.ts";
import { useEscapeLayer } from "../../shell/ui/escape-layers.ts";
import { useFocusTrap } from "../../shell/ui/focus-trap.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { AvatarFrame, CardFrameEmoji, cardFrameStyle } from "../../shell/ui/cosmetics/AvatarFrame.tsx";
import { knownBadges } from "../../shell/ui/cosmetics/cosmetics.ts";
import { presenceText } from "../home/home-model.ts";
import { closeFullProfile, subscribeFullProfile } from "./full-profile-channel.ts";
import { CopyIdButton } from "./CopyIdButton.tsx";
import { BannerImage } from "./BannerImage.tsx";
import { CloseButton } from "../../shell/ui/CloseButton.tsx";

/** Mounted once with the app root: shows the card while the channel holds a person. */
export function FullProfileHost() {
  const [userId, setUserId] = useState<string | null>(null);
  useEffect(() => subscribeFullProfile(setUserId), []);
  return userId ? <FullProfileCard key={userId} userId={userId} /> : null;
}

export function FullProfileCard({ userId }: { userId: string }) {
  const session = useSession();
  const [profile, setProfile] = useState<Profile | null>(null);
  const [opening, setOpening] = useState(false);
  const [messageFailure, setMessageFailure] = useState<string | null>(null);
  useEscapeLayer(true, closeFullProfile);
  const card = useRef<HTMLDivElement>(null);
  useFocusTrap(card);

  useEffect(() => {
    let live = true;
    api.getProfile(userId).then(
      (answer) => live && setProfile(answer),
      () => live && closeFullProfile(),
    );
    return () => {
      live = false;
    };
  }, [userId]);

  const isSelf = userId === session.user?.id;
  const status = session.statusOf(userId);
  const game = session.gameOf(userId);

  const message = async () => {
    setOpening(true);
    setMessageFailure(null);
    try {
      await session.openDmWith(userId);
      closeFullProfile();
    } catch (error) {
      setMessageFailure(failureText(error));
      setOpening(false);
    }
  };

  return createPortal(
    <div
      className="m2-scrim fixed inset-0 z-profile-card flex items-center justify-center bg-black/70 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) closeFullProfile();
      }}
    >
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-label="Perfil completo"
        className="relative w-[560px] outline-none max-w-full rounded-[var(--radius-xl)] bg-surface-1 text-text-1 shadow-2xl ring-1 ring-line"
        style={profile ? cardFrameStyle(profile.cardFrame) : undefined}
      >
        {profile && <CardFrameEmoji id={profile.cardFrame} />}
        <div className="relative h-[176px] overflow-hidden rounded-t-[var(--radius-xl)] bg-surface-3">
          <BannerImage src={profile?.banner} />
          <CloseButton
            className="m2-press absolute top-3 right-3 grid size-8 place-items-center rounded-full bg-black/50 text-white hover:bg-black/70"
            onClose={closeFullProfile}
          />
        </div>
        {!profile ? (
          <p className="px-6 py-10 text-center text-[14px] text-text-2">Carregando perfil…</p>
        ) : (
          <div className="px-6 pb-6">
            <div className="-mt-12 flex items-end gap-3">
              <div className="rounded-full" style={{ boxShadow: "0 0 0 4px var(--color-surface-1)" }}>
                <AvatarFrame id={profile.decoration} size={96}>
                  <Avatar name={profile.user.name} image={profile.user.image} size={96} animate />
                </AvatarFrame>
              </div>
              <span className="mb-1 flex items-center gap-1.5 text-[13px] text-text-2">
                <span
                  className={`inline-block size-2.5 rounded-full ${status === "online" ? "m2-status-online" : ""}`}
                  style={{ background: STATUS_COLOURS[status] }}
                />
                {presenceText(status)}
              </span>
            </div>
            <h2 className="mt-3 text-[24px] font-bold break-words">
              {profile.user.name}
              {isSelf && <span className="ml-1.5 text-[16px] font-medium text-text-3">(você)</span>}
            </h2>
            {profile.user.username && <p className="text-[14px] text-text-2">@{profile.user.username}</p>}
            <div className="mt-2">
              <CopyIdButton userId={userId} title="Copiar ID da conta" holdMs={1500} />
            </div>
            {profile.badges.length > 0 && (
              <div className="mt-3 flex flex-wrap gap-1.5">
                {knownBadges(profile.badges).map((badge) => (
                  <span
                    key={badge.id}
                    title={badge.desc}
                    className="rounded-full bg-surface-2 px-2 py-0.5 text-[12px] font-medium"
                  >
                    {badge.emoji} {badge.label}
                  </span>
                ))}
              </div>
            )}
            {game && (
              <div className="mt-4 rounded-[var(--radius-lg)] bg-surface-2 p-3">
                <h3 className="text-[11px] font-semibold tracking-wide text-text-3 uppercase">
                  Jogando agora
                </h3>
                <div className="mt-1.5 flex items-center gap-2.5">
                  <Gamepad2 size={22} aria-hidden className="text-accent" />
                  <div>
                    <div className="text-[14px] font-semibold">{game}</div>
                    <div className="text-[12px] text-text-3">no PC</div>
                  </div>
                </div>
              </div>
            )}
            {profile.bio && profile.bio.trim() !== "" && (
              <div className="mt-4">
                <h3 className="text-[11px] font-semibold tracking-wide text-text-3 uppercase">Sobre mim</h3>
                <p className="mt-1 text-[14px] break-words whitespace-pre-wrap select-text">{profile.bio}</p>
              </div>
            )}
            {!isSelf && (
              <button
                type="button"
                className="m2-press m2-primary mt-5 h-10 w-full rounded-full bg-accent text-[14px] font-semibold text-white disabled:opacity-50"
                disabled={opening}
                onClick={() => void message()}
              >
                Mensagem
              </button>
            )}
            {messageFailure && (
              <p role="alert" className="mt-2 text-center text-[13px] text-danger-soft">
                {messageFailure}
              </p>
            )}
          </div>
        )}
      </div>
    </div>,
    document.body,
  );
}
