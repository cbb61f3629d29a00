// Which of the four windows this page is, decided once when the module is evaluated.

export type WindowKind = "main" | "overlay" | "call-widget" | "party-widget";

/** Reads the shell's label of the current window; may throw or answer nothing outside the shell. */
export type LabelReader = () => string | undefined;

function safeLabel(readLabel: LabelReader): string | undefined {
  try {
    return readLabel();
  } catch {
    return undefined;
  }
}

function queryParam(search: string, name: string): string | null {
  try {
    return new URLSearchParams(search).get(name);
  } catch {
    return null;
  }
}

// Each test looks at the query first and reads the label only when the query does not decide.
export function isCallWidget(search: string, readLabel: LabelReader): boolean {
  return queryParam(search, "widget") === "call" || safeLabel(readLabel) === "call-widget";
}

export function isPartyWidget(search: string, readLabel: LabelReader): boolean {
  return queryParam(search, "widget") === "party" || safeLabel(readLabel) === "party-widget";
}

export function isOverlay(search: string, readLabel: LabelReader): boolean {
  return queryParam(search, "overlay") === "1" || safeLabel(readLabel) === "overlay";
}

export interface WindowFlags {
  callWidget: boolean;
  partyWidget: boolean;
  overlay: boolean;
}

/** The first matching test wins: call widget, party widget, overlay, else main. */
export function kindOf(flags: WindowFlags): WindowKind {
  if (flags.callWidget) return "call-widget";
  if (flags.partyWidget) return "party-widget";
  if (flags.overlay) return "overlay";
  return "main";
}

export function detectWindowKind(search: string, readLabel: LabelReader): WindowKind {
  return kindOf({
    callWidget: isCallWidget(search, readLabel),
    partyWidget: isPartyWidget(search, readLabel),
    overlay: isOverlay(search, readLabel),
  });
}
