// Test-only: the composer alone, with a send that always succeeds.
import { render } from "@testing-library/react";
import { vi } from "vitest";
import type { CommandTable } from "../commands/bot-commands.ts";
import { Composer } from "./Composer.tsx";

export function renderComposer(commands: CommandTable | null = null) {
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
        onError={() => {}}
      />
    </div>,
  );
  return { send };
}
