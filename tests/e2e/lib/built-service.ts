import { LocalService } from "../../../web/core/testing/local-service.ts";

// The packed front end talks to the address it was built with: the local service's usual port.
export const kBuiltServicePort = 8787;

/** Another run on this machine may hold the port for a moment: wait for it rather than fail. */
export async function startOnBuiltPort(): Promise<LocalService> {
  const deadline = Date.now() + 60_000;
  for (;;) {
    try {
      return await LocalService.start(kBuiltServicePort);
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
  }
}
