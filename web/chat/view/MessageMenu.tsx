import { Fragment } from "react";
import { ContextMenu, MenuLabel, MenuSeparator, MenuItem as MenuRow } from "../../shell/ui/ContextMenu.tsx";

export interface MenuItem {
  label: string;
  danger?: boolean;
  separatorBefore?: boolean;
  act(): void;
}

/** A message's menu at the pointer, headed by its author; any press elsewhere or Escape closes it. */
export function MessageMenu({
  x,
  y,
  title,
  items,
  onClose,
}: {
  x: number;
  y: number;
  title: string;
  items: () => readonly MenuItem[];
  onClose(): void;
}) {
  return (
    <ContextMenu position={{ x, y }} label={title} onClose={onClose}>
      <MenuLabel>{title}</MenuLabel>
      {items().map((item) => (
        <Fragment key={item.label}>
          {item.separatorBefore && <MenuSeparator />}
          <MenuRow
            danger={item.danger}
            onSelect={() => {
              onClose();
              item.act();
            }}
          >
            {item.label}
          </MenuRow>
        </Fragment>
      ))}
    </ContextMenu>
  );
}
