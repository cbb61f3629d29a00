import { createContext, useContext, type ReactNode } from "react";
import type { MenuPosition } from "../../shell/ui/ContextMenu.tsx";

/** What the menu on a person in a call is told: where it opens, on whom, and how it closes. */
export interface PersonMenuProps {
  position: MenuPosition;
  userId: string;
  name: string;
  onClose(): void;
  noServer?: boolean;
}

/** Makes the menu's element; the menu is drawn as a component of its own, not inside the caller's render. */
export type PersonMenu = (props: PersonMenuProps) => ReactNode;

// The menu itself belongs to the people side of the app, which hands it in here; without one, a tile opens none.
const PersonMenuContext = createContext<PersonMenu | null>(null);

export const PersonMenuProvider = PersonMenuContext.Provider;

export const usePersonMenu = (): PersonMenu | null => useContext(PersonMenuContext);
