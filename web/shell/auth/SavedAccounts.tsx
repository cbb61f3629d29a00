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
    <div className="rounded-lg border border-zinc-700 p-2">
      <p className="px-1 pb-1 text-xs font-medium text-zinc-400">Continuar como…</p>
      <ul className="flex flex-col">
        {accounts.map((account) => (
          <li key={account.userId}>
            <button
              type="button"
              className="flex w-full items-center gap-2 rounded-md px-1 py-1 text-left hover:bg-zinc-800"
              onClick={() => onChoose(account)}
            >
              <Avatar name={account.name} image={account.image} size={26} />
              <span className="truncate text-sm">
                {account.name}
                {account.username && <span className="text-zinc-400"> @{account.username}</span>}
              </span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
