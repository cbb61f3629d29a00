// What a plaza keeper says and how the dialogue ends, and the typewriter that shows it: one character every 22 ms,
// a click, Space or Enter completing the line or moving to the next.
import type { StandKind } from "../core/catalogues.ts";
import type { GameHome } from "../core/records.ts";

export type Ending = "close" | "choose" | "kit" | "shop" | "go";

export interface Dialogue {
  lines: readonly string[];
  ending: Ending;
}

export const TYPE_MS = 22;

export const keeperOf: Record<StandKind, string> = {
  cabin: "npcbuilder",
  shop: "npcseller",
  signpost: "npcguide",
};

/** The dialogue a stand opens with; a home not loaded yet counts as settled with the kit taken. */
export function standDialogue(
  stand: StandKind,
  home: Pick<GameHome, "settled" | "kitTaken"> | null,
): Dialogue {
  const settled = home?.settled ?? true;
  const kitTaken = home?.kitTaken ?? true;
  switch (stand) {
    case "cabin":
      return settled
        ? { lines: ["Quer trocar o visual da cabana? Escolha um e confirme."], ending: "choose" }
        : {
            lines: [
              "Miau! Eu sou o Tijolo, cuido das cabanas daqui.",
              "Todo gato que chega ganha uma cabana só dele. Ela começa vazia, pra você montar do seu jeito.",
              "Qual vai ser o visual da sua? Escolha um e confirme. Se enjoar, é só voltar aqui que eu troco.",
            ],
            ending: "choose",
          };
    case "shop":
      if (!settled)
        return {
          lines: [
            "Oi! Eu sou a Moeda. Móvel sem casa não adianta: fale antes com o Tijolo, ao lado do quadro, e escolha a sua cabana.",
          ],
          ending: "close",
        };
      return kitTaken
        ? { lines: ["Chegou coisa nova. Quer dar uma olhada?"], ending: "shop" }
        : {
            lines: [
              "Bem-vindo à banca! Pode me chamar de Moeda.",
              "Aqui você troca moedas por móveis. Você ganha moedas todo dia, e também jogando ou em chamada com alguém.",
              "Cabana nova merece presente: escolha um móvel, esse é por minha conta.",
            ],
            ending: "kit",
          };
    case "signpost":
      if (!settled)
        return {
          lines: [
            "Oi! Eu sou o Rumo. Bem-vindo à Praça do Miado!",
            "Aqui todo mundo se encontra: sente perto da fonte, converse, toque um violão.",
            "Você ainda não tem cabana. Quem cuida disso é o Tijolo, lá no fundo, ao lado do quadro. Vai lá falar com ele.",
          ],
          ending: "close",
        };
      return kitTaken
        ? { lines: ["Pra onde você quer ir?"], ending: "go" }
        : {
            lines: [
              "Cabana escolhida! Agora passe na Moeda, na banca: ela tem um presente pra você. Depois eu te mostro o caminho.",
            ],
            ending: "close",
          };
  }
}

export const afterSettle: Dialogue = {
  lines: [
    "Fechado, a cabana é sua!",
    "Agora passe na Moeda, na banca aqui do lado: ela tem um presente pra você começar.",
  ],
  ending: "close",
};

export const afterThemeChange: Dialogue = {
  lines: ["Pronto, troquei. Vai lá ver como ficou!"],
  ending: "close",
};

export const afterKit = (pieceName: string): Dialogue => ({
  lines: [
    `Boa escolha! ${pieceName}: já está no depósito da sua cabana.`,
    "Lá dentro, aperte Decorar pra colocar no lugar. O resto você compra aqui comigo. O Rumo, perto da entrada, te mostra o caminho.",
  ],
  ending: "close",
});

export interface Typing {
  lines: readonly string[];
  line: number;
  /** Characters of the current line shown. */
  shown: number;
}

export const startTyping = (lines: readonly string[]): Typing => ({ lines, line: 0, shown: 0 });

export const lineComplete = (t: Typing): boolean => t.shown >= (t.lines[t.line]?.length ?? 0);

/** The last line is complete: the ending shows. */
export const endingShown = (t: Typing): boolean => t.line >= t.lines.length - 1 && lineComplete(t);

/** One more character, every 22 ms. */
export const typeOne = (t: Typing): Typing => (lineComplete(t) ? t : { ...t, shown: t.shown + 1 });

/** A click or key: completes the line being typed, or moves to the next one; nothing once the ending shows. */
export function advance(t: Typing): Typing {
  if (endingShown(t)) return t;
  if (!lineComplete(t)) return { ...t, shown: t.lines[t.line]!.length };
  return { ...t, line: t.line + 1, shown: 0 };
}

/** The keys that advance: Space and Enter, never auto-repeated. */
export const advancesOn = (event: { key: string; repeat: boolean }): boolean =>
  !event.repeat && (event.key === " " || event.key === "Enter");
