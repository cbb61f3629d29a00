// Which person the full profile card shows: one value for the whole page, with the listeners that follow it.
type Listener = (userId: string | null) => void;

let shown: string | null = null;
const listeners = new Set<Listener>();

export function openFullProfile(userId: string): void {
  shown = userId;
  for (const listener of [...listeners]) listener(shown);
}

export function closeFullProfile(): void {
  shown = null;
  for (const listener of [...listeners]) listener(shown);
}

/** The listener hears the present value at once, then every change, until the returned function is called. */
export function subscribeFullProfile(listener: Listener): () => void {
  listeners.add(listener);
  listener(shown);
  return () => listeners.delete(listener);
}
