// The small profile card that opens where a person's name or avatar was clicked.
import {
  Camera,
  Check,
  Crown,
  ExternalLink,
  ImagePlus,
  Send,
  Trash2,
  UserCheck,
  UserPlus,
  UserX,
  Volume2,
} from "lucide-react";
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ChangeEvent,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { createPortal } from "react-dom";
import { api } from "../../core/api.ts";
import { failureText, ignoreFailure } from "../../core/failures.ts";
import type { Profile } from "../../core/records.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { STATUS_COLOURS } from "../../shell/avatar/avatar-looks.ts";
import { useEscapeLayer } from "../../shell/ui/escape-layers.ts";
import { useSession, useSessionReader } from "../../shell/session/SessionProvider.tsx";
import { pagePoint, viewportSize } from "../../shell/ui/page-geometry.ts";
import { RoleChip } from "../../shell/ui/RoleChip.tsx";
import { AvatarFrame, CardFrameEmoji, cardFrameStyle } from "../../shell/ui/cosmetics/AvatarFrame.tsx";
import { knownBadges } from "../../shell/ui/cosmetics/cosmetics.ts";
import { presenceText } from "../home/home-model.ts";
import { BannerImage } from "../profile/BannerImage.tsx";
import { CopyIdButton } from "../profile/CopyIdButton.tsx";
import { openFullProfile } from "../profile/full-profile-channel.ts";
import { ImageCropper } from "../../shell/ui/image-cropper/ImageCropper.tsx";
import { IMAGE_TYPES, cropFor, skipsCropper } from "../../shell/ui/image-cropper/picture-choice.ts";
import { popoutPerson, popoutPlacement, POPOUT_WIDTH, waitForDm, type PopoutPerson } from "./popout-model.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

const BIO_MAX = 190;
type CropKind = "avatar" | "banner";

const NO_CONNECTION = "Sem conexão — a mensagem não foi enviada.";

/** Follows the session's profile target: one popout at a time, drawn afresh for each person. */
export function UserPopout() {
  const session = useSession();
  const target = session.profileTarget;
  if (!target) return null;
  const person = popoutPerson(session, target.userId);
  if (!person) return null;
  return <OpenPopout key={`${target.userId}:${target.x}:${target.y}`} person={person} at={target} />;
}

function bannerButtonLabel(uploading: boolean, hasBanner: boolean): string {
  if (uploading) return "Enviando banner…";
  return hasBanner ? "Trocar banner" : "Adicionar banner";
}

function TopButton({
  label,
  onClick,
  accent = false,
  children,
}: {
  label: string;
  onClick?: () => void;
  accent?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      className={`m2-press grid size-8 place-items-center rounded-full text-white ${
        accent ? "bg-accent" : "bg-black/50 hover:bg-black/70"
      }`}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function OpenPopout({ person, at }: { person: PopoutPerson; at: { userId: string; x: number; y: number } }) {
  const session = useSession();
  const readSession = useSessionReader();
  const { user } = person;
  const isSelf = user.id === session.user?.id;
  const [profile, setProfile] = useState<Profile | null>(null);
  // The profile's own picture is the freshest for someone known only from an older list.
  const shownUser =
    isSelf && session.user ? session.user : profile ? { ...user, image: profile.user.image } : user;
  const [height, setHeight] = useState(340);
  const [uploading, setUploading] = useState<"avatar" | "banner" | "bio" | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [bioEditor, setBioEditor] = useState<{ open: boolean; text: string }>({ open: false, text: "" });
  const [quick, setQuick] = useState("");
  const [sending, setSending] = useState(false);
  const [quickError, setQuickError] = useState<string | null>(null);
  const [crop, setCrop] = useState<{ file: File; kind: CropKind } | null>(null);
  const ref = useRef<HTMLDivElement>(null);
  const photoInput = useRef<HTMLInputElement>(null);
  const bannerInput = useRef<HTMLInputElement>(null);
  const cropOpen = useRef(false);
  useEffect(() => {
    cropOpen.current = crop !== null;
  });

  // A profile that answers after the target moved on belongs to someone else: dropped.
  useEffect(() => {
    let live = true;
    api
      .getProfile(user.id)
      .then(
        (answer) => live && setProfile(answer),
        ignoreFailure("the popout shows without banner, bio, frames and badges"),
      );
    return () => {
      live = false;
    };
  }, [user.id]);

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setHeight(el.offsetHeight);
    measure();
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    for (const child of el.children) observer.observe(child);
    return () => observer.disconnect();
  }, []);

  const { closeProfile } = session;
  useEscapeLayer(crop === null, closeProfile);
  // Escape is taken on the window before the text area sees it: the open editor is a layer above the popout.
  useEscapeLayer(isSelf && bioEditor.open && crop === null, () => setBioEditor({ open: false, text: "" }));

  // Armed on the next tick, so the click that opened the popout does not close it.
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (cropOpen.current) return;
      if (!ref.current?.contains(event.target as Node)) closeProfile();
    };
    const timer = setTimeout(() => window.addEventListener("mousedown", onPress), 0);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("mousedown", onPress);
    };
  }, [closeProfile]);

  const place = popoutPlacement(pagePoint(at), height, viewportSize());
  const status = session.statusOf(user.id);
  const game = session.gameOf(user.id);
  const friend = session.friendStateOf(user.id);
  const banner = profile?.banner ?? null;
  // A refused friend action says why on the popout's line; the buttons follow the lists the session holds.
  const friendAction = (action: Promise<unknown>) => {
    setError(null);
    action.catch((failure: unknown) => setError(failureText(failure)));
  };

  const upload = async (kind: CropKind, image: Blob) => {
    setUploading(kind);
    setError(null);
    try {
      if (kind === "avatar") await session.updateAvatar(image);
      else {
        const url = await api.uploadBanner(image);
        setProfile((p) => p && { ...p, banner: url });
      }
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setUploading(null);
    }
  };

  const onFile = (kind: CropKind) => (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0] ?? null;
    event.target.value = "";
    if (!file) return;
    if (skipsCropper(file)) void upload(kind, file);
    else setCrop({ file, kind });
  };

  const saveBio = async () => {
    if (uploading === "bio") return;
    const text = bioEditor.text.trim();
    setUploading("bio");
    setError(null);
    try {
      await api.updateProfile({ bio: text === "" ? null : text });
      setProfile((p) => p && { ...p, bio: text === "" ? null : text });
      setBioEditor({ open: false, text: "" });
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setUploading(null);
    }
  };

  const onBioKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void saveBio();
    }
  };

  const sendQuick = async () => {
    const text = quick.trim();
    if (text === "" || sending) return;
    setSending(true);
    setQuickError(null);
    try {
      await session.openDmWith(user.id);
      const dmId = await waitForDm(() => readSession().dms.find((d) => d.other.id === user.id)?.id ?? null);
      if (!dmId || !session.sendMessage(dmId, text)) {
        setQuickError(NO_CONNECTION);
        return;
      }
      setQuick("");
      session.closeProfile();
    } catch (failure) {
      setQuickError(failureText(failure));
    } finally {
      setSending(false);
    }
  };

  const watch = () => {
    if (!person.room) return;
    const roomId = person.room.room.id;
    session.closeProfile();
    void session.joinRoom(roomId).catch(ignoreFailure("the room's view shows the failure the session keeps"));
    session.watchStream(user.id, true);
    session.requestWatch(roomId, user.id);
  };

  const enter = () => {
    if (!person.room) return;
    const roomId = person.room.room.id;
    void session
      .joinRoom(roomId)
      .catch(ignoreFailure("the room's view shows the failure the session keeps"))
      .then(() => session.closeProfile());
  };

  const cropSpec = crop ? cropFor(crop.kind) : null;
  const stripColour = !banner && person.color ? `${person.color}44` : undefined;

  return createPortal(
    <>
      <div
        ref={ref}
        role="dialog"
        aria-label={`Perfil de ${shownUser.name}`}
        className="m2-pop fixed z-popout overflow-y-auto rounded-[var(--radius-xl)] bg-surface-1 shadow-2xl"
        style={{
          left: place.left,
          top: place.top,
          width: POPOUT_WIDTH,
          maxHeight: place.maxHeight,
          ...(profile ? cardFrameStyle(profile.cardFrame) : {}),
        }}
      >
        {profile && <CardFrameEmoji id={profile.cardFrame} />}
        <div
          data-popout-banner
          className={`relative overflow-hidden rounded-t-[var(--radius-xl)] ${banner ? "h-[104px]" : "h-[88px]"}`}
          style={{
            // A 22 % accent tint over the third surface, layered: color-mix() over var() fails in the desktop engine.
            background:
              stripColour ??
              "linear-gradient(rgb(var(--accent-rgb) / 22%), rgb(var(--accent-rgb) / 22%)), var(--color-surface-3)",
          }}
        >
          <BannerImage src={banner} />
          <div className="absolute top-2 right-2 flex gap-1.5">
            {isSelf ? (
              <>
                <TopButton
                  label={bannerButtonLabel(uploading === "banner", banner !== null)}
                  onClick={() => uploading !== "banner" && bannerInput.current?.click()}
                >
                  <ImagePlus size={14} aria-hidden />
                </TopButton>
                {banner && (
                  <TopButton
                    label="Remover banner"
                    onClick={() =>
                      void api
                        .deleteBanner()
                        .then(
                          () => setProfile((p) => p && { ...p, banner: null }),
                          ignoreFailure("the banner stays as it was"),
                        )
                    }
                  >
                    <Trash2 size={14} aria-hidden />
                  </TopButton>
                )}
              </>
            ) : (
              <FriendButtons friend={friend} userId={user.id} run={friendAction} />
            )}
            <CopyIdButton userId={user.id} title="Copiar ID" holdMs={1200} round />
            {!isSelf && (
              <TopButton
                label="Ver perfil completo"
                onClick={() => {
                  session.closeProfile();
                  openFullProfile(user.id);
                }}
              >
                <ExternalLink size={14} aria-hidden />
              </TopButton>
            )}
          </div>
        </div>
        <div className="relative px-4 pb-4">
          <div className="-mt-10 flex">
            <div className="relative">
              <AvatarFrame id={profile?.decoration} size={80}>
                <div className="rounded-full" style={{ boxShadow: "0 0 0 6px var(--color-surface-1)" }}>
                  {isSelf ? (
                    <button
                      type="button"
                      title="Trocar foto"
                      aria-label="Trocar foto"
                      className="group relative block rounded-full"
                      onClick={() => uploading !== "avatar" && photoInput.current?.click()}
                    >
                      <Avatar name={shownUser.name} image={shownUser.image} size={80} animate />
                      <span className="absolute inset-0 grid place-items-center rounded-full bg-black/50 text-white opacity-0 group-hover:opacity-100">
                        {uploading === "avatar" ? "…" : <Camera size={20} aria-hidden />}
                      </span>
                    </button>
                  ) : (
                    <Avatar name={shownUser.name} image={shownUser.image} size={80} animate />
                  )}
                </div>
              </AvatarFrame>
              <span
                role="img"
                title={presenceText(status)}
                aria-label={presenceText(status)}
                className={`absolute right-0 bottom-0 size-5 rounded-full ${status === "online" ? "m2-status-online" : ""}`}
                style={{ background: STATUS_COLOURS[status], boxShadow: "0 0 0 4px var(--color-surface-1)" }}
              />
            </div>
          </div>
          <h2
            className="mt-2 text-[20px] font-bold break-words"
            style={person.color ? { color: person.color } : undefined}
          >
            {shownUser.name}
            {isSelf && <span className="ml-1 text-[14px] font-medium text-text-3">(você)</span>}
          </h2>
          <div className="mt-0.5 flex flex-wrap items-center gap-1.5 text-[13px] text-text-2">
            {shownUser.username && <span>@{shownUser.username}</span>}
            {person.owner && (
              <span
                title="Dono do servidor"
                className="inline-flex items-center gap-1 rounded-full bg-surface-2 px-1.5 py-0.5 text-[11px] font-semibold text-[#f0b072]"
              >
                <Crown size={11} aria-hidden />
                Dono
              </span>
            )}
            {profile &&
              knownBadges(profile.badges).map((badge) => (
                <span
                  key={badge.id}
                  title={`${badge.label} — ${badge.desc}`}
                  className="rounded-full bg-surface-2 px-1.5 py-0.5 text-[11px] font-medium"
                >
                  {badge.emoji} {badge.label}
                </span>
              ))}
          </div>
          {game && (
            <p className="mt-2 text-[13px] text-text-2">
              Jogando <strong className="font-semibold text-text-1">{game}</strong>
            </p>
          )}
          <Bio
            isSelf={isSelf}
            bio={profile?.bio ?? null}
            editor={bioEditor}
            saving={uploading === "bio"}
            onEdit={setBioEditor}
            onKey={onBioKey}
            onSave={() => void saveBio()}
          />
          {error && (
            <p role="alert" className="mt-2 text-[12px] text-danger">
              {error}
            </p>
          )}
          {person.room && (
            <div className="mt-3 flex items-center gap-2 rounded-[var(--radius-lg)] bg-surface-2 p-2.5 text-[13px]">
              {person.room.sharing ? (
                <span className="inline-flex items-center gap-1 rounded-full bg-danger px-1.5 py-0.5 text-[10px] font-bold text-white uppercase">
                  <span className="size-1.5 animate-pulse rounded-full bg-white" />
                  Live
                </span>
              ) : (
                <Volume2 size={14} aria-hidden className="text-text-3" />
              )}
              <span className="min-w-0 flex-1 truncate">
                {person.room.room.name} · {person.room.server.name}
              </span>
              {!isSelf && person.room.sharing ? (
                <button
                  type="button"
                  className="m2-press rounded-full bg-accent px-3 py-1 text-[12px] font-semibold text-white"
                  onClick={watch}
                >
                  Assistir
                </button>
              ) : (
                session.connectedRoomId !== person.room.room.id && (
                  <button
                    type="button"
                    className="m2-press rounded-full bg-surface-3 px-3 py-1 text-[12px] font-semibold"
                    onClick={enter}
                  >
                    Entrar
                  </button>
                )
              )}
            </div>
          )}
          {person.roles.length > 0 && (
            <div className="mt-3 flex flex-wrap gap-1">
              {person.roles.map((role) => (
                <RoleChip key={role.id} role={role} />
              ))}
            </div>
          )}
          {!isSelf && (
            <form
              className="mt-3"
              onSubmit={(event) => {
                event.preventDefault();
                void sendQuick();
              }}
            >
              <div className="flex items-center gap-1.5 rounded-[var(--radius-md)] border border-line bg-surface-2 pr-1 focus-within:border-accent">
                <input
                  className="min-w-0 flex-1 bg-transparent px-3 py-2 text-[13px] outline-none placeholder:text-text-3"
                  maxLength={2000}
                  placeholder={`Mensagem para @${user.username ?? user.name}`}
                  aria-label={`Mensagem para ${user.name}`}
                  value={quick}
                  onChange={(event) => setQuick(event.target.value)}
                />
                <IconButton
                  icon={Send}
                  iconSize={14}
                  type="submit"
                  label="Enviar mensagem"
                  className="grid size-7 place-items-center rounded-full text-accent disabled:opacity-40"
                  disabled={quick.trim() === "" || sending}
                />
              </div>
              {quickError && (
                <p role="alert" className="mt-1.5 text-[12px] text-danger">
                  {quickError}
                </p>
              )}
            </form>
          )}
        </div>
        {isSelf && (
          <>
            <input ref={photoInput} type="file" hidden accept={IMAGE_TYPES} onChange={onFile("avatar")} />
            <input ref={bannerInput} type="file" hidden accept={IMAGE_TYPES} onChange={onFile("banner")} />
          </>
        )}
      </div>
      {cropSpec && crop && (
        <ImageCropper
          file={crop.file}
          aspect={cropSpec.aspect}
          outputWidth={cropSpec.outputWidth}
          round={cropSpec.round}
          title={cropSpec.title}
          onCancel={() => setCrop(null)}
          onDone={(image) => {
            const kind = crop.kind;
            setCrop(null);
            void upload(kind, image);
          }}
        />
      )}
    </>,
    document.body,
  );
}

function FriendButtons({
  friend,
  userId,
  run,
}: {
  friend: ReturnType<ReturnType<typeof useSession>["friendStateOf"]>;
  userId: string;
  run: (action: Promise<unknown>) => void;
}) {
  const { sendFriendRequest, removeFriend, acceptFriend } = useSession();
  switch (friend.kind) {
    case "none":
      return (
        <TopButton label="Adicionar amigo" onClick={() => run(sendFriendRequest({ userId }))}>
          <UserPlus size={14} aria-hidden />
        </TopButton>
      );
    case "outgoing":
      return (
        <TopButton
          label="Pedido enviado — clique para cancelar"
          onClick={() => run(removeFriend(friend.linkId))}
        >
          <UserCheck size={14} aria-hidden />
        </TopButton>
      );
    case "incoming":
      return (
        <>
          <TopButton label="Aceitar amizade" accent onClick={() => run(acceptFriend(friend.linkId))}>
            <Check size={14} aria-hidden />
          </TopButton>
          <TopButton label="Recusar amizade" onClick={() => run(removeFriend(friend.linkId))}>
            <UserX size={14} aria-hidden />
          </TopButton>
        </>
      );
    case "friend":
      return (
        <TopButton label="Vocês são amigos">
          <UserCheck size={14} aria-hidden />
        </TopButton>
      );
    default:
      return null;
  }
}

function Bio({
  isSelf,
  bio,
  editor,
  saving,
  onEdit,
  onKey,
  onSave,
}: {
  isSelf: boolean;
  bio: string | null;
  editor: { open: boolean; text: string };
  saving: boolean;
  onEdit(editor: { open: boolean; text: string }): void;
  onKey(event: KeyboardEvent<HTMLTextAreaElement>): void;
  onSave(): void;
}) {
  if (isSelf && editor.open)
    return (
      <div className="mt-3">
        <textarea
          autoFocus
          maxLength={BIO_MAX}
          placeholder="Conta um pouco de você…"
          aria-label="Sobre mim"
          className="h-20 w-full resize-none rounded-[var(--radius-md)] border border-line bg-surface-2 px-2.5 py-2 text-[13px] outline-none focus:border-accent"
          value={editor.text}
          onChange={(event) => onEdit({ open: true, text: event.target.value })}
          onKeyDown={onKey}
        />
        <div className="mt-1 flex items-center gap-2 text-[11px] text-text-3">
          <span className="flex-1">{editor.text.length}/190 · Ctrl+Enter salva</span>
          <button
            type="button"
            className="m2-press rounded-full bg-surface-2 px-2.5 py-1 text-[12px]"
            onClick={() => onEdit({ open: false, text: "" })}
          >
            Cancelar
          </button>
          <button
            type="button"
            className="m2-press rounded-full bg-accent px-2.5 py-1 text-[12px] font-semibold text-white"
            disabled={saving}
            onClick={onSave}
          >
            {saving ? "…" : "Salvar"}
          </button>
        </div>
      </div>
    );
  if (bio)
    return (
      <p className="mt-3 text-[13px] break-words whitespace-pre-wrap text-text-1 select-text" data-bio>
        {bio}
        {isSelf && (
          <button
            type="button"
            title="Editar descrição"
            className="ml-1 text-[12px] text-text-3 hover:text-text-1"
            onClick={() => onEdit({ open: true, text: bio })}
          >
            {" editar"}
          </button>
        )}
      </p>
    );
  if (isSelf)
    return (
      <button
        type="button"
        className="mt-3 text-[13px] text-text-3 hover:text-text-1"
        onClick={() => onEdit({ open: true, text: "" })}
      >
        Adicionar descrição
      </button>
    );
  return null;
}
