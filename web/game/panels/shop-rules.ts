// What the shop offers and which of it a tab or a search shows.
import { cabinLayouts, furnitureCatalog } from "../core/catalogues.ts";
import { LayoutId, type FurnitureKind } from "../core/enums.ts";

export type ShopTab = "furniture" | "season" | "limited" | "layouts";

export const shopTabs: readonly { id: ShopTab; label: string; hint: string }[] = [
  {
    id: "furniture",
    label: "Móveis",
    hint: "Pagos em moedas e vão pro depósito: use Decorar pra colocar na cabana.",
  },
  { id: "season", label: "Temporada", hint: "Só durante a temporada: quando ela acaba, saem da loja." },
  {
    id: "limited",
    label: "Edição limitada",
    hint: "Poucas unidades por assim dizer: saem da loja sem aviso.",
  },
  {
    id: "layouts",
    label: "Layouts",
    hint: "A forma da sua cabana: mais pisos, mais gatos. Ao trocar, o que não couber volta pro depósito.",
  },
];

/** The catalogue's pieces on sale in the home's season, in catalogue order. */
export function offeredPieces(season: string | null): FurnitureKind[] {
  return (Object.keys(furnitureCatalog) as FurnitureKind[]).filter((kind) => {
    const spec = furnitureCatalog[kind];
    return !spec.scenery && !spec.preview && (!spec.season || spec.season === season);
  });
}

const matches = (name: string, search: string) =>
  name.toLocaleLowerCase("pt-BR").includes(search.toLocaleLowerCase("pt-BR"));

export interface ShopListing {
  pieces: FurnitureKind[];
  layouts: LayoutId[];
}

/** A search looks across every tab; without one, each tab has its pieces and the layouts their own tab. */
export function shopListing(offered: readonly FurnitureKind[], tab: ShopTab, search: string): ShopListing {
  const query = search.trim();
  if (query)
    return {
      pieces: offered.filter((kind) => matches(furnitureCatalog[kind].name, query)),
      layouts: LayoutId.options.filter((layout) => matches(cabinLayouts[layout].name, query)),
    };
  const pieces =
    tab === "furniture"
      ? [...offered]
      : tab === "season"
        ? offered.filter((kind) => !!furnitureCatalog[kind].season)
        : tab === "limited"
          ? offered.filter((kind) => furnitureCatalog[kind].limited)
          : [];
  const layouts = tab === "layouts" || offered.length === 0 ? [...LayoutId.options] : [];
  return { pieces, layouts };
}
