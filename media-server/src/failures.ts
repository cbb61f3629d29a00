// A failure dropped on purpose says why, for the reader.

/** A rejection handler for a failure that changes nothing anyone needs to hear of; `why` is for the reader. */
export function ignoreFailure(why: string): (error: unknown) => void {
  void why;
  return () => {};
}
