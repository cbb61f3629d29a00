export interface LookSwitches {
  performance: boolean;
  reduceTransparency: boolean;
  motionOff: boolean;
}

export interface LookSwitchRow {
  checked: boolean;
  disabled: boolean;
  hint: string;
}

/** Performance mode includes the other two switches: they show its effect and cannot be changed while it is on. */
export function lookSwitchRows({ performance, reduceTransparency, motionOff }: LookSwitches): {
  performance: LookSwitchRow;
  transparency: LookSwitchRow;
  motion: LookSwitchRow;
} {
  return {
    performance: {
      checked: performance,
      disabled: false,
      hint: "Pra computador mais lento: GIFs das mensagens ficam parados até passar o mouse, sem vidro, sem animações e sem neve.",
    },
    transparency: {
      checked: performance || reduceTransparency,
      disabled: performance,
      hint: performance
        ? "Ligado pelo modo desempenho."
        : "Troca o vidro por superfícies opacas. Ajuda em telas lentas e na leitura.",
    },
    motion: {
      checked: !performance && !motionOff,
      disabled: performance,
      hint: performance
        ? "Desligadas pelo modo desempenho."
        : "Transições, entradas de menus e a aurora em movimento. Desligado, tudo aparece de imediato.",
    },
  };
}

export const CHAT_BACKGROUND_MAX_BYTES = 6 * 1024 * 1024;
export const CHAT_BACKGROUND_TYPES = "image/png,image/jpeg,image/webp,image/gif";

export const sameColour = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();
