// The shop: furniture by tab or by search, bought into storage, and the cabin's layouts and looks.
import { useMemo, useState } from "react";
import { cabinLayouts, cabinThemes, furnitureCatalog } from "../core/catalogues.ts";
import type { FurnitureKind, LayoutId } from "../core/enums.ts";
import type { GameHome } from "../core/records.ts";
import { game } from "../store/game-store.ts";
import { PieceIcon } from "../ui/PixelArt.tsx";
import { Rarity } from "./Rarity.tsx";
import { offeredPieces, shopListing, shopTabs, type ShopTab } from "./shop-rules.ts";
import { StagePanel, StageSearch, StageTab } from "./StagePanel.tsx";
import { LayoutThumb } from "./Thumbnails.tsx";

export type ShopActions = Pick<typeof game, "buy" | "buyLayout" | "useTheme">;

const priceButton = "m2-primary m2-press rounded-md px-2 py-1 text-xs font-semibold disabled:opacity-40";

export function ShopPanel({
  home,
  festive,
  onUseLayout,
  onClose,
  actions = game,
}: {
  home: GameHome;
  festive: boolean;
  onUseLayout(layout: LayoutId): void;
  onClose(): void;
  actions?: ShopActions;
}) {
  const [tab, setTab] = useState<ShopTab>("furniture");
  const [search, setSearch] = useState("");
  const offered = useMemo(() => offeredPieces(home.season), [home.season]);
  const listing = shopListing(offered, tab, search);
  const searching = search.trim() !== "";
  const hint = searching ? "Resultados da busca:" : shopTabs.find((t) => t.id === tab)!.hint;
  const nothing = listing.pieces.length === 0 && listing.layouts.length === 0;
  return (
    <StagePanel
      title="Loja"
      onClose={onClose}
      header={
        <>
          <StageSearch label="Procurar na loja" value={search} onChange={setSearch} />
          <span className="text-sm font-semibold">{`${home.coins} moedas`}</span>
        </>
      }
    >
      <div className="flex gap-4">
        <nav className="flex w-40 flex-none flex-col gap-1" aria-label="Abas da loja">
          {shopTabs.map((t) => (
            <StageTab
              key={t.id}
              on={!searching && tab === t.id}
              onClick={() => {
                setTab(t.id);
                setSearch("");
              }}
            >
              {t.label}
            </StageTab>
          ))}
        </nav>
        <div className="min-w-0 flex-1">
          <p className="mb-2 text-xs opacity-70">{hint}</p>
          {nothing && <p className="text-sm opacity-80">Nada à venda aqui agora.</p>}
          <div className="grid grid-cols-[repeat(auto-fill,minmax(180px,1fr))] gap-2">
            {listing.pieces.map((kind) => (
              <PieceOffer key={kind} kind={kind} home={home} onBuy={() => void actions.buy(kind)} />
            ))}
          </div>
          {listing.layouts.length > 0 && (
            <div className="mt-3 flex flex-col gap-2">
              {home.themes.length > 1 && (
                <div className="rounded-lg bg-black/10 p-2">
                  <h3 className="mb-1 text-xs font-semibold">Visual da cabana</h3>
                  <div className="flex flex-wrap gap-1">
                    {home.themes.map((theme) => (
                      <button
                        key={theme}
                        type="button"
                        aria-pressed={home.theme === theme}
                        className={`m2-press rounded-md px-2 py-1 text-xs ${home.theme === theme ? "bg-[#2f9e63] text-white" : "ring-1 ring-current/20"}`}
                        onClick={() => void actions.useTheme(theme)}
                      >
                        {cabinThemes[theme].name}
                      </button>
                    ))}
                  </div>
                </div>
              )}
              {listing.layouts.map((layout) => {
                const spec = cabinLayouts[layout];
                return (
                  <div key={layout} className="flex items-center gap-3 rounded-lg bg-black/10 p-2">
                    <LayoutThumb layout={layout} festive={festive} />
                    <div className="flex-1">
                      <p className="font-semibold">{spec.name}</p>
                      <p className="text-xs opacity-70">{`${spec.cols} × ${spec.rows} pisos`}</p>
                    </div>
                    {home.layout === layout ? (
                      <span className="text-xs font-semibold opacity-70">Em uso</span>
                    ) : home.layouts.includes(layout) ? (
                      <button type="button" className={priceButton} onClick={() => onUseLayout(layout)}>
                        Usar
                      </button>
                    ) : (
                      <button
                        type="button"
                        className={priceButton}
                        disabled={home.coins < spec.price}
                        onClick={() => void actions.buyLayout(layout)}
                      >
                        {`${spec.price} moedas`}
                      </button>
                    )}
                  </div>
                );
              })}
            </div>
          )}
        </div>
      </div>
    </StagePanel>
  );
}

function PieceOffer({ kind, home, onBuy }: { kind: FurnitureKind; home: GameHome; onBuy(): void }) {
  const spec = furnitureCatalog[kind];
  const owned = home.inventory[kind] ?? 0;
  return (
    <article aria-label={spec.name} className="flex flex-col gap-1 rounded-lg bg-black/10 p-2 text-xs">
      <div className="flex h-16 items-center justify-center">
        <PieceIcon kind={kind} zoom={kind === "tree" ? 1 : 2} fit={64} />
      </div>
      <p className="flex items-center gap-1 text-sm font-semibold">
        {spec.name}
        {spec.season === "xmas" && (
          <span className="rounded bg-[#e5484d] px-1 text-[10px] text-white">Natal</span>
        )}
      </p>
      <Rarity rarity={spec.rarity} limited={spec.limited} />
      <p className="opacity-80">{spec.about}</p>
      <p className="opacity-70">
        {owned > 0 ? `você tem ${owned}` : spec.connects ? "junte várias lado a lado" : ""}
      </p>
      <button type="button" className={priceButton} disabled={home.coins < spec.price} onClick={onBuy}>
        {`${spec.price} moedas`}
      </button>
    </article>
  );
}
