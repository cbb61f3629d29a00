import type { SavedAccount } from "../../core/session/accounts.ts";
import { Avatar } from "../avatar/Avatar.tsx";

/** "Continuar como…": the accounts saved on this device, each one press away. */
export function SavedAccounts({
  accounts,
  onChoose,
}: {
  accounts: SavedAccount[];
  onChoose: (account: SavedAccount) => void;
}) {
  if (accounts.length === 0) return null;
  return (
    <div className="rounded-[var(--radius-lg)] border border-line p-2">
      <p className="px-1 pb-1 text-xs font-medium text-text-2">Continuar como…</p>
      <ul className="flex flex-col">
        {accounts.map((account) => (
          <li key={account.userId}>
            <button
              type="button"
              className="flex w-full items-center gap-2 m2-press rounded-[var(--radius-md)] px-1 py-1 text-left hover:bg-surface-2"
              onClick={() => onChoose(account)}
            >
              <Avatar name={account.name} image={account.image} size={26} />
              <span className="truncate text-sm">
                {account.name}
                {account.username && <span className="text-text-2"> @{account.username}</span>}
              </span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
