// How messages show their time and the day they were sent, in the user's local time.

const clock = new Intl.DateTimeFormat("pt-BR", { hour: "2-digit", minute: "2-digit" });
const longDate = new Intl.DateTimeFormat("pt-BR", { day: "2-digit", month: "long", year: "numeric" });

export const messageTime = (time: number) => clock.format(time);

export function isSameDay(a: number, b: number): boolean {
  const x = new Date(a);
  const y = new Date(b);
  return x.getFullYear() === y.getFullYear() && x.getMonth() === y.getMonth() && x.getDate() === y.getDate();
}

/** "Hoje", "Ontem", or the long date such as "05 de março de 2025". */
export function dayLabel(time: number, now = Date.now()): string {
  if (isSameDay(time, now)) return "Hoje";
  const yesterday = new Date(now);
  yesterday.setDate(yesterday.getDate() - 1);
  if (isSameDay(time, yesterday.getTime())) return "Ontem";
  return longDate.format(time);
}
