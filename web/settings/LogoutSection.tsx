import { useRef } from "react";
import { ignoreFailure } from "../core/failures.ts";
import type { AnimatedIconHandle } from "../shell/icons/animated-icon.tsx";
import { LogoutIcon } from "../shell/icons/icons.tsx";
import { useSession } from "../shell/session/SessionProvider.tsx";
import { SectionHint, dangerButtonClass } from "./frame/blocks.tsx";

export function LogoutSection({ onClose }: { onClose: () => void }) {
  const { user, logout } = useSession();
  const icon = useRef<AnimatedIconHandle>(null);
  return (
    <>
      <SectionHint hint="Você sai da conta neste aparelho; a chamada é encerrada." />
      <button
        type="button"
        className={dangerButtonClass}
        onMouseEnter={() => icon.current?.startAnimation()}
        onMouseLeave={() => icon.current?.stopAnimation()}
        onClick={() => {
          onClose();
          void logout().catch(ignoreFailure("the session forgets what it can; nothing is left to show here"));
        }}
      >
        <LogoutIcon ref={icon} size={14} />
        {user ? `Sair (${user.name})` : "Sair"}
      </button>
    </>
  );
}
