import type { SavedAccount } from "../../core/session/accounts.ts";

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
              <AccountPicture name={account.name} image={account.image} />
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

function AccountPicture({ name, image }: { name: string; image: string | null }) {
  const size = { width: 26, height: 26 };
  if (image) return <img src={image} alt="" className="rounded-full object-cover" style={size} />;
  return (
    <span
      aria-hidden="true"
      className="grid place-items-center rounded-full bg-zinc-700 text-xs font-medium text-zinc-200"
      style={size}
    >
      {name.trim().charAt(0).toUpperCase() || "?"}
    </span>
  );
}
