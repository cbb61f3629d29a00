// How messages show their time and the day they were sent, in the user's local time.

const clock = new Intl.DateTimeFormat("pt-BR", { hour: "2-digit", minute: "2-digit" });
const longDate = new Intl.DateTimeFormat("pt-BR", { day: "2-digit", month: "long", year: "numeric" });

export const messageTime = (time: number) => clock.format(time);

export function isSameDay(a: number, b: number): boolean {
  const x = new Date(a);
  const y = new Date(b);
  return x.getFullYear() === y.getFullYear() && x.getMonth() === y.getMonth() && x.getDate() === y.getDate();
}

/** The local day a time falls in, as the times it starts at and the next day starts at. */
export function dayAround(time: number): { start: number; end: number } {
  const d = new Date(time);
  return {
    start: new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime(),
    end: new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime(),
  };
}

/** "Hoje", "Ontem", or the long date such as "05 de março de 2025". */
export function dayLabel(time: number, now = Date.now()): string {
  if (isSameDay(time, now)) return "Hoje";
  const yesterday = new Date(now);
  yesterday.setDate(yesterday.getDate() - 1);
  if (isSameDay(time, yesterday.getTime())) return "Ontem";
  return longDate.format(time);
}
