// A failure dropped on purpose says why: in the code for the reader, and where someone may look into it, in the log.

/** A rejection handler for a failure that changes nothing the user needs to know; `why` is for the reader. */
export function ignoreFailure(why: string): (error: unknown) => void {
  void why;
  return () => {};
}

/** A rejection handler for a failure nobody waits for: one warning line in the page's log, under `scope`. */
export function logFailure(scope: string): (error: unknown) => void {
  return (error) => console.warn(`${scope}: ${error instanceof Error ? error.message : String(error)}`);
}

const FAILED = "Não deu certo.";

/** What a refused user action tells the user: the service's own words when it gave any. */
export function failureText(error: unknown): string {
  return error instanceof Error && error.message.trim() !== "" ? error.message : FAILED;
}
