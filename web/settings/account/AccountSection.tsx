import { Camera } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ChangeEvent, type ReactNode } from "react";
import { cssUrl } from "../../shell/ui/css-url.ts";
import { api } from "../../core/api.ts";
import { isApiError } from "../../core/session/auth-errors.ts";
import { ignoreFailure } from "../../core/failures.ts";
import {
  DISPLAY_NAME_MAX,
  DISPLAY_NAME_RAW_MAX,
  USERNAME_MAX,
  checkDisplayName,
  checkUsername,
  graphemeCount,
} from "../../core/names.ts";
import type { UsernameAvailability } from "../../core/records.ts";
import { autostartEnabled, setAutostart } from "../../shell/autostart/autostart.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { systemName } from "../../shell/platform/os.ts";
import { platform } from "../../shell/platform/platform.ts";
import { PAGE_EVENTS, PREF_KEYS, dispatchPageEvent } from "../../shell/prefs/keys.ts";
import { readPref, writePref } from "../../shell/prefs/storage.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { ImageCropper } from "../../shell/ui/image-cropper/ImageCropper.tsx";
import { cropFor, skipsCropper } from "../../shell/ui/image-cropper/picture-choice.ts";
import { AnchorLabel, inputClass, primaryButtonClass, secondaryButtonClass } from "../frame/blocks.tsx";
import {
  IMAGE_TYPES,
  bannerTooBig,
  createUsernameWatch,
  passwordFailureText,
  passwordProblem,
  photoPlan,
} from "./account-rules.ts";

const failureText = (failure: unknown, fallback: string) =>
  failure instanceof Error && failure.message ? failure.message : fallback;

function ErrorLine({ text }: { text: string | null }) {
  return text ? <p className="mt-1.5 text-[12px] text-danger">{text}</p> : null;
}

function Block({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="mt-5">
      <AnchorLabel>{label}</AnchorLabel>
      {children}
    </div>
  );
}

/** Takes the picked file and resets the chooser, so the same file can be picked again. */
function takeFile(event: ChangeEvent<HTMLInputElement>): File | null {
  const file = event.target.files?.[0] ?? null;
  event.target.value = "";
  return file;
}

function useOnce<T>(load: () => Promise<T>, apply: (value: T) => void) {
  const latest = useRef(apply);
  useEffect(() => {
    latest.current = apply;
  });
  useEffect(() => {
    let live = true;
    load().then(
      (value) => live && latest.current(value),
      ignoreFailure("a profile that does not load stays empty"),
    );
    return () => {
      live = false;
    };
    // Loaded once per showing of the section.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
}

/** Photo, names, start at login, the running game, bio, banner and password. */
export function AccountSection() {
  const { user, updateAvatar, updateAccount } = useSession();
  const [email, setEmail] = useState<string | null>(null);
  const [banner, setBanner] = useState<string | null>(null);
  const [bio, setBio] = useState("");
  const [savedBio, setSavedBio] = useState("");
  const [displayName, setDisplayName] = useState(user?.name ?? "");
  const [username, setUsername] = useState(user?.username ?? "");
  const [shownName, setShownName] = useState(user?.name);
  const [shownUsername, setShownUsername] = useState(user?.username);
  const [availability, setAvailability] = useState<UsernameAvailability | null>(null);
  const [busy, setBusy] = useState({
    photo: false,
    banner: false,
    name: false,
    username: false,
    bio: false,
    password: false,
  });
  const [errors, setErrors] = useState<Record<string, string | null>>({});
  const [passwords, setPasswords] = useState({ current: "", next: "", confirm: "" });
  const [passwordResult, setPasswordResult] = useState<{ ok: boolean; text: string } | null>(null);
  const [autostart, setAutostartShown] = useState(autostartEnabled);
  const [gameActivity, setGameActivity] = useState(() => readPref(PREF_KEYS.gameActivity) !== "false");
  const [crop, setCrop] = useState<{ file: File; kind: "avatar" | "banner" } | null>(null);
  const photoInput = useRef<HTMLInputElement>(null);
  const bannerInput = useRef<HTMLInputElement>(null);
  const watch = useMemo(
    () => createUsernameWatch((name) => api.usernameAvailable(name), setAvailability),
    [],
  );
  useEffect(() => () => watch.stop(), [watch]);

  // The fields follow the account when its own values change (a save here, or another device).
  if (user && user.name !== shownName) {
    setShownName(user.name);
    setDisplayName(user.name);
  }
  if (user && user.username !== shownUsername) {
    setShownUsername(user.username);
    setUsername(user.username ?? "");
  }
  const currentUsername = user?.username ?? null;
  useEffect(() => watch.edit(username, currentUsername), [watch, username, currentUsername]);

  useOnce(
    () => (user ? api.getProfile(user.id) : Promise.reject(new Error("no user"))),
    (profile) => {
      setBanner(profile.banner ?? null);
      setBio(profile.bio ?? "");
      setSavedBio(profile.bio ?? "");
    },
  );
  useOnce(() => api.getSessionEmail(), setEmail);

  const setBusyFor = (key: keyof typeof busy, on: boolean) => setBusy((b) => ({ ...b, [key]: on }));
  const setError = (key: string, text: string | null) => setErrors((e) => ({ ...e, [key]: text }));

  const uploadPhoto = async (file: Blob) => {
    setBusyFor("photo", true);
    try {
      await updateAvatar(file);
    } catch (failure) {
      setError("photo", failureText(failure, "Não deu certo — tenta outra imagem."));
    } finally {
      setBusyFor("photo", false);
    }
  };

  const onPhoto = (event: ChangeEvent<HTMLInputElement>) => {
    const file = takeFile(event);
    if (!file) return;
    setError("photo", null);
    const plan = photoPlan(file);
    if (plan.kind === "refuse") setError("photo", plan.message);
    else if (plan.kind === "crop") setCrop({ file, kind: "avatar" });
    else void uploadPhoto(file);
  };

  const onBanner = (event: ChangeEvent<HTMLInputElement>) => {
    const file = takeFile(event);
    if (!file) return;
    if (skipsCropper(file)) void uploadBanner(file);
    else setCrop({ file, kind: "banner" });
  };

  const uploadBanner = async (file: Blob) => {
    setBusyFor("banner", true);
    setError("banner", null);
    try {
      if (bannerTooBig(file)) throw new Error("Imagem grande demais (máx. 10 MB).");
      setBanner(await api.uploadBanner(file));
    } catch (failure) {
      setError("banner", failureText(failure, "Não deu certo."));
    } finally {
      setBusyFor("banner", false);
    }
  };

  const saveDisplayName = async () => {
    const value = displayName.trim();
    if (!user || value === "" || value === user.name || busy.name) return;
    const check = checkDisplayName(value);
    if (!check.ok) return setError("name", check.message);
    setError("name", null);
    setBusyFor("name", true);
    try {
      await updateAccount({ displayName: check.value });
    } catch (failure) {
      setError("name", failureText(failure, "Não deu certo."));
    } finally {
      setBusyFor("name", false);
    }
  };

  const saveUsername = async () => {
    const value = username.trim();
    if (!user || value === "" || value === currentUsername || busy.username) return;
    const check = checkUsername(value);
    if (!check.ok) return setError("username", check.message);
    setError("username", null);
    setBusyFor("username", true);
    try {
      await updateAccount({ username: value });
    } catch (failure) {
      // The service has just answered for this name: the line that called it free no longer holds, and a name
      // that may not change yet goes back to the one the account has.
      setAvailability(null);
      if (isApiError(failure) && failure.code === "USERNAME_CHANGE_TOO_SOON")
        setUsername(currentUsername ?? "");
      setError("username", failureText(failure, "Não deu certo."));
    } finally {
      setBusyFor("username", false);
    }
  };

  const saveBio = async () => {
    const value = bio.trim();
    setBusyFor("bio", true);
    setError("bio", null);
    try {
      await api.updateProfile({ bio: value === "" ? null : value });
      setBio(value);
      setSavedBio(value);
    } catch (failure) {
      setError("bio", failureText(failure, "Não deu certo."));
    } finally {
      setBusyFor("bio", false);
    }
  };

  const changePassword = async () => {
    setPasswordResult(null);
    const problem = passwordProblem(passwords.next, passwords.confirm);
    if (problem) return setPasswordResult({ ok: false, text: problem });
    setBusyFor("password", true);
    try {
      await api.changePassword(passwords.current, passwords.next);
      setPasswordResult({ ok: true, text: "Senha alterada." });
      setPasswords({ current: "", next: "", confirm: "" });
    } catch (failure) {
      setPasswordResult({
        ok: false,
        text: passwordFailureText(failure instanceof Error ? failure.message : ""),
      });
    } finally {
      setBusyFor("password", false);
    }
  };

  const trimmedName = displayName.trim();
  const trimmedUsername = username.trim();
  const anyPasswordEmpty = !passwords.current || !passwords.next || !passwords.confirm;

  return (
    <div>
      <div className="rounded-xl bg-surface-1 p-4 ring-1 ring-line">
        <div className="flex items-center gap-4">
          <button
            type="button"
            title="Trocar foto"
            disabled={busy.photo}
            className="group relative shrink-0 rounded-full"
            onClick={() => photoInput.current?.click()}
          >
            <Avatar name={user?.name ?? "?"} image={user?.image} size={72} />
            <span className="absolute inset-0 hidden items-center justify-center rounded-full bg-black/50 text-white group-hover:flex">
              <Camera size={20} aria-hidden />
            </span>
          </button>
          <div className="min-w-0 flex-1">
            <div className="truncate text-[16px] font-semibold">{user?.name}</div>
            <div className="truncate text-[12px] text-text-3">{email ?? "—"}</div>
            <ErrorLine text={errors.photo ?? null} />
          </div>
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={busy.photo}
            onClick={() => photoInput.current?.click()}
          >
            <Camera size={15} aria-hidden />
            {busy.photo ? "Enviando…" : "Trocar foto"}
          </button>
          <input
            ref={photoInput}
            type="file"
            accept={IMAGE_TYPES}
            className="hidden"
            aria-label="Foto de perfil"
            onChange={onPhoto}
          />
        </div>

        <Block label="Nome de exibição">
          <div className="flex gap-2">
            <input
              className={inputClass}
              value={displayName}
              placeholder="Como você aparece"
              maxLength={DISPLAY_NAME_RAW_MAX}
              aria-label="Nome de exibição"
              onChange={(event) => setDisplayName(event.target.value)}
              onKeyDown={(event) => event.key === "Enter" && void saveDisplayName()}
            />
            <button
              type="button"
              className={primaryButtonClass}
              disabled={busy.name || trimmedName === "" || trimmedName === user?.name}
              onClick={() => void saveDisplayName()}
            >
              {busy.name ? "…" : "Salvar"}
            </button>
          </div>
          <p className="mt-1.5 text-[12px] text-text-3">
            {`É o que aparece no chat e na lista. Pode ter espaço, acento e emoji — ${graphemeCount(trimmedName)} de ${DISPLAY_NAME_MAX}.`}
          </p>
          <ErrorLine text={errors.name ?? null} />
        </Block>

        <Block label="Nome de usuário">
          <div className="flex gap-2">
            <div className="relative flex-1">
              <span className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-[14px] text-text-3">
                @
              </span>
              <input
                className={`${inputClass} pl-7`}
                value={username}
                placeholder="seu.nome"
                maxLength={USERNAME_MAX}
                autoCapitalize="none"
                autoCorrect="off"
                spellCheck={false}
                aria-label="Nome de usuário"
                onChange={(event) => {
                  setError("username", null);
                  setUsername(event.target.value);
                }}
                onKeyDown={(event) => event.key === "Enter" && void saveUsername()}
              />
            </div>
            <button
              type="button"
              className={primaryButtonClass}
              disabled={
                busy.username ||
                trimmedUsername === "" ||
                trimmedUsername === currentUsername ||
                availability?.available === false
              }
              onClick={() => void saveUsername()}
            >
              {busy.username ? "…" : "Salvar"}
            </button>
          </div>
          <p className="mt-1.5 text-[12px] text-text-3">
            É por ele que te acham e te marcam. Só minúscula, número, ponto e underline — e dá pra trocar uma
            vez a cada 7 dias.
          </p>
          {availability &&
            (availability.available ? (
              <p className="mt-1.5 text-[12px] text-text-2">{`@${trimmedUsername} está livre.`}</p>
            ) : (
              <p className="mt-1.5 text-[12px] text-danger">{availability.message}</p>
            ))}
          <ErrorLine text={errors.username ?? null} />
        </Block>

        {platform.isDesktop && (
          <Block label={`Iniciar com o ${systemName(platform.os)}`}>
            <label className="flex cursor-pointer items-center gap-2 text-[13px] text-text-1">
              <input
                type="checkbox"
                className="accent-[var(--color-accent)]"
                checked={autostart}
                onChange={(event) => {
                  const on = event.target.checked;
                  setAutostartShown(on);
                  // The desktop may refuse the entry: the box then shows what really holds.
                  void setAutostart(on).then((applied) => !applied && setAutostartShown(!on));
                }}
              />
              {`Abrir a Murvela junto com o ${systemName(platform.os)}`}
            </label>
          </Block>
        )}

        <Block label="Jogo que estou jogando">
          <label className="flex cursor-pointer items-center gap-2 text-[13px] text-text-1">
            <input
              type="checkbox"
              className="accent-[var(--color-accent)]"
              checked={gameActivity}
              onChange={(event) => {
                const on = event.target.checked;
                setGameActivity(on);
                writePref(PREF_KEYS.gameActivity, on ? "true" : "false");
                dispatchPageEvent(PAGE_EVENTS.gameActivity);
              }}
            />
            Mostrar pros outros o jogo que estou jogando (só no app do PC)
          </label>
        </Block>

        <Block label="Sobre mim">
          <p className="mb-2 text-[12px] text-text-3">
            Aparece no seu cartão de perfil, embaixo do nome e das badges.
          </p>
          <textarea
            className={`${inputClass} h-20 resize-none py-2`}
            value={bio}
            placeholder="Conta um pouco de você — o que joga, links, o que quiser."
            maxLength={190}
            aria-label="Sobre mim"
            onChange={(event) => setBio(event.target.value)}
          />
          <div className="mt-1.5 flex items-center justify-between">
            <span className="text-[12px] text-text-3">{`${bio.length}/190`}</span>
            <button
              type="button"
              className={primaryButtonClass}
              disabled={busy.bio || bio.trim() === savedBio.trim()}
              onClick={() => void saveBio()}
            >
              {busy.bio ? "…" : "Salvar"}
            </button>
          </div>
          <ErrorLine text={errors.bio ?? null} />
        </Block>
      </div>

      <div className="mt-8">
        <AnchorLabel>Banner de perfil</AnchorLabel>
        <p className="mb-2 text-[12px] text-text-3">
          Aparece no topo do seu cartão de perfil. PNG, JPEG, WebP ou GIF (até 10 MB).
        </p>
        <div
          className="relative h-24 overflow-hidden rounded-xl bg-surface-2 bg-cover bg-center ring-1 ring-line"
          style={banner ? { backgroundImage: cssUrl(banner) } : undefined}
        >
          <div className="absolute inset-x-0 bottom-0 flex items-center gap-2 bg-black/50 px-3 py-2">
            <button
              type="button"
              className={secondaryButtonClass}
              disabled={busy.banner}
              onClick={() => bannerInput.current?.click()}
            >
              {busy.banner ? "Enviando…" : banner ? "Trocar banner" : "Enviar banner"}
            </button>
            {banner && (
              <button
                type="button"
                className={`${secondaryButtonClass} !text-danger`}
                onClick={() =>
                  void api
                    .deleteBanner()
                    .then(() => setBanner(null), ignoreFailure("the banner stays; the user can try again"))
                }
              >
                Remover
              </button>
            )}
            <input
              ref={bannerInput}
              type="file"
              accept={IMAGE_TYPES}
              className="hidden"
              aria-label="Banner de perfil"
              onChange={onBanner}
            />
          </div>
        </div>
        <ErrorLine text={errors.banner ?? null} />
      </div>

      <div className="mt-8">
        <AnchorLabel>Trocar senha</AnchorLabel>
        <div className="flex flex-col gap-2">
          <input
            type="password"
            className={inputClass}
            placeholder="Senha atual"
            autoComplete="current-password"
            value={passwords.current}
            onChange={(event) => setPasswords((p) => ({ ...p, current: event.target.value }))}
          />
          <input
            type="password"
            className={inputClass}
            placeholder="Nova senha (8+ caracteres)"
            autoComplete="new-password"
            value={passwords.next}
            onChange={(event) => setPasswords((p) => ({ ...p, next: event.target.value }))}
          />
          <input
            type="password"
            className={inputClass}
            placeholder="Confirmar nova senha"
            autoComplete="new-password"
            value={passwords.confirm}
            onChange={(event) => setPasswords((p) => ({ ...p, confirm: event.target.value }))}
            onKeyDown={(event) => event.key === "Enter" && !anyPasswordEmpty && void changePassword()}
          />
        </div>
        <div className="mt-2 flex items-center gap-3">
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={busy.password || anyPasswordEmpty}
            onClick={() => void changePassword()}
          >
            {busy.password ? "Trocando…" : "Trocar senha"}
          </button>
          {passwordResult && (
            <span className={`text-[12px] ${passwordResult.ok ? "text-accent" : "text-danger"}`}>
              {passwordResult.text}
            </span>
          )}
        </div>
      </div>
      <ImageCropper
        file={crop?.file ?? null}
        {...cropFor(crop?.kind ?? "avatar")}
        onCancel={() => setCrop(null)}
        onDone={(image) => {
          const kind = crop?.kind;
          setCrop(null);
          if (kind === "avatar") void uploadPhoto(image);
          else void uploadBanner(image);
        }}
      />
    </div>
  );
}
