// The user-name and display-name rules, applied before anything is sent. Shared with the local service.

export const USERNAME_MIN = 3;
export const USERNAME_MAX = 20;
export const DISPLAY_NAME_MIN = 2;
export const DISPLAY_NAME_MAX = 32;
/** UTF-16 units; also the display-name input's maxLength. */
export const DISPLAY_NAME_RAW_MAX = 160;

export const RESERVED_USERNAMES: readonly string[] = [
  "admin",
  "administrador",
  "murvela",
  "murvela-bot",
  "murvelabot",
  "sistema",
  "system",
  "suporte",
  "support",
  "staff",
  "equipe",
  "mod",
  "moderador",
  "bot",
  "todos",
  "aqui",
  "everyone",
  "here",
  "me",
  "eu",
  "null",
  "undefined",
];
const reserved = new Set(RESERVED_USERNAMES);

export const usernameMessages = {
  vazio: "Escolhe um nome de usuário.",
  curto: `Precisa de pelo menos ${USERNAME_MIN} caracteres.`,
  longo: `No máximo ${USERNAME_MAX} caracteres.`,
  caractere: "Só letras minúsculas, números, ponto e underline.",
  borda: "Não pode começar nem terminar com ponto ou underline.",
  repetido: "Não pode ter dois pontos ou dois underlines seguidos.",
  reservado: "Esse nome é reservado.",
} as const;
export type UsernameReason = keyof typeof usernameMessages;

export const displayNameMessages = {
  vazio: "Escreve alguma coisa.",
  curto: `O nome precisa de pelo menos ${DISPLAY_NAME_MIN} caracteres.`,
  longo: `O nome pode ter no máximo ${DISPLAY_NAME_MAX} caracteres.`,
  sinal: "O nome não pode ter os sinais < nem >.",
  controle: "O nome não pode ter quebra de linha nem caractere de controle.",
  direcao: "Esse nome tem um caractere invisível que vira o texto do avesso.",
  invisivel: "Esse nome tem caractere invisível — tira ele.",
  acento: "Acento demais empilhado.",
  semLetra: "Põe pelo menos uma letra, número ou emoji.",
} as const;
export type DisplayNameReason = keyof typeof displayNameMessages;

export type NameCheck<Reason extends string, Ok = object> =
  ({ ok: true } & Ok) | { ok: false; reason: Reason; message: string };
export type UsernameCheck = NameCheck<UsernameReason>;
export type DisplayNameCheck = NameCheck<DisplayNameReason, { value: string }>;

const usernameFail = (reason: UsernameReason): UsernameCheck => ({
  ok: false,
  reason,
  message: usernameMessages[reason],
});
const displayNameFail = (reason: DisplayNameReason): DisplayNameCheck => ({
  ok: false,
  reason,
  message: displayNameMessages[reason],
});

/** Checks a user name as typed, after trimming; the first failing rule decides. */
export function checkUsername(name: string): UsernameCheck {
  if (name === "") return usernameFail("vazio");
  if (/[^a-z0-9._]/.test(name)) return usernameFail("caractere");
  if (name.length < USERNAME_MIN) return usernameFail("curto");
  if (name.length > USERNAME_MAX) return usernameFail("longo");
  if (/^[._]|[._]$/.test(name)) return usernameFail("borda");
  if (/\.\.|__/.test(name)) return usernameFail("repetido");
  if (reserved.has(name)) return usernameFail("reservado");
  return { ok: true };
}

/** A valid user name made from an e-mail address or a name, or "" when none can be made. */
export function suggestUsername(source: string): string {
  const at = source.indexOf("@");
  let name = (at >= 0 ? source.slice(0, at) : source).normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
  name = name
    .replace(/[^a-z0-9._]+/g, ".")
    .replace(/\.+/g, ".")
    .replace(/_+/g, "_")
    .replace(/^[._]+|[._]+$/g, "");
  name = name.slice(0, USERNAME_MAX).replace(/[._]+$/, "");
  if (!/[a-z0-9]/.test(name)) return "";
  if (name.length < USERNAME_MIN) name = name.padEnd(USERNAME_MIN, "0");
  if (reserved.has(name)) name = (name + "1").slice(0, USERNAME_MAX);
  return name;
}

const ZWJ = 0x200d;
const VS16 = 0xfe0f;
const pictograph = /^\p{Extended_Pictographic}$/u;
const isPictograph = (cp: number | undefined) =>
  cp !== undefined && pictograph.test(String.fromCodePoint(cp));

function isControl(cp: number): boolean {
  return cp < 32 || (cp >= 127 && cp <= 159);
}

function isDirectionMark(cp: number): boolean {
  return cp === 0x200e || cp === 0x200f || (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

/** A joiner is only fine inside an emoji sequence: a pictograph on each side, past one optional VS16. */
function isEmojiJoiner(points: number[], i: number): boolean {
  let before = i - 1;
  if (points[before] === VS16) before--;
  let after = i + 1;
  if (points[after] === VS16) after++;
  return isPictograph(points[before]) && isPictograph(points[after]);
}

function scanCodePoints(text: string): DisplayNameReason | null {
  const points = Array.from(text, (c) => c.codePointAt(0)!);
  for (let i = 0; i < points.length; i++) {
    const cp = points[i];
    if (isControl(cp)) return "controle";
    if (isDirectionMark(cp)) return "direcao";
    if (cp === 0x200b || cp === 0x200c || cp === 0xfeff) return "invisivel";
    if (cp === ZWJ && !isEmojiJoiner(points, i)) return "invisivel";
  }
  return null;
}

/** Checks a display name; on success `value` is the trimmed name, which is what gets sent. */
export function checkDisplayName(name: string): DisplayNameCheck {
  const value = name.trim();
  if (value === "") return displayNameFail("vazio");
  if (value.length > DISPLAY_NAME_RAW_MAX) return displayNameFail("longo");
  if (/[<>]/.test(value)) return displayNameFail("sinal");
  const offending = scanCodePoints(value);
  if (offending) return displayNameFail(offending);
  if (/\p{M}{3,}/u.test(value)) return displayNameFail("acento");
  if (!/[\p{L}\p{N}\p{Extended_Pictographic}]/u.test(value)) return displayNameFail("semLetra");
  const graphemes = graphemeCount(value);
  if (graphemes < DISPLAY_NAME_MIN) return displayNameFail("curto");
  if (graphemes > DISPLAY_NAME_MAX) return displayNameFail("longo");
  return { ok: true, value };
}

let segmenter: Intl.Segmenter | null | undefined;

/** User-perceived characters; code points where the platform cannot segment text. */
export function graphemeCount(text: string): number {
  if (segmenter === undefined) {
    segmenter =
      typeof Intl.Segmenter === "function" ? new Intl.Segmenter("pt-BR", { granularity: "grapheme" }) : null;
  }
  if (!segmenter) return Array.from(text).length;
  return Array.from(segmenter.segment(text)).length;
}
