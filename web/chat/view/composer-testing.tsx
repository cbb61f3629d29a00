// Test-only: the composer alone, with a send that always succeeds.
import { render } from "@testing-library/react";
import { vi } from "vitest";
import { api } from "../../core/api.ts";
import type { CommandTable } from "../commands/bot-commands.ts";
import { Composer } from "./Composer.tsx";

export function renderComposer(
  commands: CommandTable | null = null,
  onError: (line: string | null) => void = () => {},
) {
  // The GIF configuration comes from the service; a test that wants the button says so first.
  if (!vi.isMockFunction(api.getGifConfig))
    vi.spyOn(api, "getGifConfig").mockResolvedValue({ enabled: false, provider: null });
  const send = vi.fn(() => true);
  render(
    <div>
      <button type="button">fora</button>
      <Composer
        channelId="c1"
        placeholder="Mensagem"
        label="Mensagem"
        candidates={[]}
        ownUserId="me"
        replyTo={null}
        errorLine={null}
        showNewer={false}
        autoFocus={false}
        commands={commands}
        send={send}
        onReplyDone={() => {}}
        onSent={() => {}}
        onShowNewer={() => {}}
        onError={onError}
      />
    </div>,
  );
  return { send };
}
