// The desktop program, quiet, on a display of its own against a local service seeded for the suite: started before
// the suite's tests and stopped after them.
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { startOnBuiltPort } from "./built-service.ts";
import type { CdpPage } from "./cdp.ts";
import { startQuietDesktop, type DesktopProgram } from "./desktop.ts";
import { startDisplay, type Display } from "./display.ts";

export interface SeededDesktop {
  service: LocalService;
  display: Display;
  program: DesktopProgram;
  page: CdpPage;
  /** What the seed answered: the users and servers made, with their ids. */
  seeded: { users: { id: string; username: string }[]; servers: { id: string }[] };
  stop(): Promise<void>;
}

/** Seeds the service, lets `prepare` change what the program will find, then starts the display and the program. */
export async function startSeededDesktop(
  seed: unknown,
  prepare?: (service: LocalService) => Promise<void>,
): Promise<SeededDesktop> {
  const held: Partial<SeededDesktop> = {};
  const stop = async () => {
    held.page?.close();
    await held.program?.stop();
    await held.display?.stop();
    await held.service?.stop();
  };
  try {
    held.service = await startOnBuiltPort();
    const answer = await held.service.call("POST", "/test/seed", seed);
    if (answer.status !== 200) throw new Error(`seeding failed: ${answer.status}`);
    held.seeded = answer.json as SeededDesktop["seeded"];
    await prepare?.(held.service);
    held.display = await startDisplay();
    ({ program: held.program, page: held.page } = await startQuietDesktop(held.display));
  } catch (error) {
    await stop();
    throw error;
  }
  return { ...(held as Omit<SeededDesktop, "stop">), stop };
}
