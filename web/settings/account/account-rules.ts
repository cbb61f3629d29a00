import { ignoreFailure } from "../../core/failures.ts";
import { checkUsername } from "../../core/names.ts";
import type { UsernameAvailability } from "../../core/records.ts";

export const IMAGE_TYPES = "image/png,image/jpeg,image/webp,image/gif";
const MB = 1024 * 1024;
export const GIF_PHOTO_MAX_BYTES = 5 * MB;
export const BANNER_MAX_BYTES = 10 * MB;

export type PhotoPlan = { kind: "refuse"; message: string } | { kind: "upload" } | { kind: "crop" };

/** A GIF goes up unchanged (within 5 MB); any other picture is framed first. */
export function photoPlan(file: { type: string; size: number }): PhotoPlan {
  if (file.type !== "image/gif") return { kind: "crop" };
  return file.size > GIF_PHOTO_MAX_BYTES
    ? { kind: "refuse", message: "GIF grande demais (máx. 5 MB)." }
    : { kind: "upload" };
}

export const bannerTooBig = (file: { size: number }) => file.size > BANNER_MAX_BYTES;

/** What stops a password change before it is sent, or none. */
export function passwordProblem(next: string, confirm: string): string | null {
  if (next.length < 8) return "A nova senha precisa de 8+ caracteres.";
  if (next !== confirm) return "A confirmação não bate.";
  return null;
}

/** The service's refusal of a password change in the user's terms. */
export function passwordFailureText(message: string): string {
  if (/invalid|incorrect|password/i.test(message)) return "Senha atual incorreta.";
  return message || "Não deu certo.";
}

export const USERNAME_ASK_DELAY_MS = 400;

export interface UsernameWatch {
  /** A new text in the field (or a new own name): clears, checks at once, or asks the service later. */
  edit(text: string, current: string | null): void;
  stop(): void;
}

/**
 * The availability line of the user-name field: rule failures show at once, a valid name is asked about 400 ms
 * after the last edit, and an answer to an older text is dropped.
 */
export function createUsernameWatch(
  ask: (name: string) => Promise<UsernameAvailability>,
  show: (availability: UsernameAvailability | null) => void,
  delayMs = USERNAME_ASK_DELAY_MS,
): UsernameWatch {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let round = 0;
  const cancel = () => {
    round++;
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  return {
    edit(text, current) {
      cancel();
      const name = text.trim();
      if (name === "" || name === current) return show(null);
      const check = checkUsername(name);
      if (!check.ok) return show({ available: false, reason: check.reason, message: check.message });
      show(null);
      const mine = round;
      timer = setTimeout(() => {
        timer = null;
        ask(name).then(
          (answer) => mine === round && show(answer),
          ignoreFailure("a question that failed leaves the line empty; the save is checked by the service"),
        );
      }, delayMs);
    },
    stop: cancel,
  };
}
