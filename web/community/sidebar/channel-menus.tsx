// The sidebar's menus: the server's, a category's and a channel's entries, and the prompts and confirmations they
// open.
import type { ReactNode } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import type { Category, ChannelKind, Server, TextChannel } from "../../core/records.ts";
import { alertDialog, confirmDialog } from "../../shell/dialogs/dialog-queue.ts";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import {
  CopyMenuItem,
  MenuItem,
  MenuLabel,
  MenuSeparator,
  type MenuPosition,
} from "../../shell/ui/ContextMenu.tsx";

export type Menu =
  | { at: MenuPosition; of: "server" }
  | { at: MenuPosition; of: "category"; category: Category }
  | { at: MenuPosition; of: "channel"; kind: ChannelKind; channel: TextChannel }
  | { at: MenuPosition; of: "person"; userId: string; name: string };

export interface Prompt {
  title: string;
  placeholder: string;
  submitLabel: string;
  initial?: string;
  run(text: string): Promise<unknown>;
}

export interface MenuHost {
  server: Server;
  mayManage: boolean;
  closeMenu(): void;
  prompt(prompt: Prompt): void;
  invite(): void;
}

/** The entries of the open menu; none for a person's, which has its own menu. */
export function useMenuEntries(
  host: MenuHost,
): (menu: Menu | null, mutedChannels: ReadonlySet<string>) => ReactNode[] {
  const actions = useSessionActions();
  const { server, mayManage, closeMenu, prompt } = host;

  const createPrompt = (kind: ChannelKind | "category", categoryId: string | null): Prompt =>
    kind === "category"
      ? {
          title: "Criar categoria",
          placeholder: "ex. Jogos",
          submitLabel: "Criar",
          run: (name) => actions.createCategory(server.id, name),
        }
      : {
          title: kind === "text" ? "Criar canal de texto" : "Criar sala de voz",
          placeholder: kind === "text" ? "ex. memes" : "ex. Sala 2",
          submitLabel: "Criar",
          run: async (name) => {
            const known = new Set(server.textChannels.map((c) => c.id));
            const updated = await actions.createChannel(server.id, kind, name, categoryId);
            // A new text channel opens at once; a new voice room waits for the user to join it.
            const made = kind === "text" ? updated.textChannels.find((c) => !known.has(c.id)) : undefined;
            if (made) actions.viewChannel(made.id);
          },
        };

  const deleteChannel = async (kind: ChannelKind, channel: TextChannel) => {
    const text = kind === "text";
    const confirmed = await confirmDialog({
      danger: true,
      title: text ? `Excluir #${channel.name}?` : `Excluir a sala "${channel.name}"?`,
      message: text
        ? "Todas as mensagens desse canal somem pra todo mundo. Não dá pra desfazer."
        : "A sala some do servidor. Se tiver gente dentro, esvazie antes.",
      confirmLabel: text ? "Excluir canal" : "Excluir sala",
    });
    if (confirmed !== true) return;
    try {
      await actions.deleteChannel(kind, channel.id);
    } catch (error) {
      const message = error instanceof Error && error.message.trim() ? error.message : "Tenta de novo.";
      await alertDialog({ title: "Não deu para excluir", message });
    }
  };

  const quiet = (promise: Promise<unknown>) =>
    void promise.catch(ignoreFailure("the list follows the server as the session holds it"));

  const choose = (run: () => void) => () => {
    closeMenu();
    run();
  };

  const serverMenu = () => [
    <MenuItem key="invite" onSelect={choose(host.invite)}>
      Convidar amigos
    </MenuItem>,
    <CopyMenuItem key="copy" label="Copiar convite" value={server.inviteCode} onDone={closeMenu} />,
    <MenuItem key="settings" onSelect={choose(() => actions.openServerSettings(server.id))}>
      Configurações do servidor
    </MenuItem>,
    ...(mayManage
      ? [
          <MenuSeparator key="sep" />,
          <MenuItem key="text" onSelect={choose(() => prompt(createPrompt("text", null)))}>
            Criar canal de texto
          </MenuItem>,
          <MenuItem key="voice" onSelect={choose(() => prompt(createPrompt("voice", null)))}>
            Criar sala de voz
          </MenuItem>,
          <MenuItem key="category" onSelect={choose(() => prompt(createPrompt("category", null)))}>
            Criar categoria
          </MenuItem>,
        ]
      : []),
  ];

  const categoryMenu = (category: Category) =>
    mayManage
      ? [
          <MenuLabel key="label">{category.name}</MenuLabel>,
          <MenuItem key="text" onSelect={choose(() => prompt(createPrompt("text", category.id)))}>
            Criar canal de texto
          </MenuItem>,
          <MenuItem key="voice" onSelect={choose(() => prompt(createPrompt("voice", category.id)))}>
            Criar sala de voz
          </MenuItem>,
          <MenuSeparator key="sep1" />,
          <MenuItem key="up" onSelect={choose(() => quiet(actions.moveCategory(category.id, "up")))}>
            Mover para cima
          </MenuItem>,
          <MenuItem key="down" onSelect={choose(() => quiet(actions.moveCategory(category.id, "down")))}>
            Mover para baixo
          </MenuItem>,
          <MenuSeparator key="sep2" />,
          <MenuItem
            key="rename"
            onSelect={choose(() =>
              prompt({
                title: "Renomear categoria",
                placeholder: "Novo nome",
                submitLabel: "Salvar",
                initial: category.name,
                run: (name) => actions.renameCategory(category.id, name),
              }),
            )}
          >
            Renomear categoria
          </MenuItem>,
          <MenuItem key="delete" danger onSelect={choose(() => quiet(actions.deleteCategory(category.id)))}>
            Excluir categoria
          </MenuItem>,
        ]
      : [];

  const channelMenu = (kind: ChannelKind, channel: TextChannel, muted: boolean) => {
    const entries: ReactNode[] = [];
    if (kind === "text") {
      if (!mayManage) entries.push(<MenuLabel key="name">{channel.name}</MenuLabel>);
      entries.push(
        <MenuItem key="mute" onSelect={choose(() => actions.toggleChannelMute(channel.id))}>
          {muted ? "Reativar notificações" : "Silenciar canal"}
        </MenuItem>,
      );
      if (mayManage) entries.push(<MenuSeparator key="sep0" />);
    }
    if (!mayManage) return entries;
    const others = server.categories.filter((c) => c.id !== channel.categoryId);
    entries.push(
      <MenuLabel key="label">{channel.name}</MenuLabel>,
      <MenuItem key="up" onSelect={choose(() => quiet(actions.moveChannel(kind, channel.id, "up")))}>
        Mover para cima
      </MenuItem>,
      <MenuItem key="down" onSelect={choose(() => quiet(actions.moveChannel(kind, channel.id, "down")))}>
        Mover para baixo
      </MenuItem>,
    );
    if (server.categories.length > 0 || channel.categoryId !== null) {
      entries.push(<MenuSeparator key="sep1" />, <MenuLabel key="to">Mover para</MenuLabel>);
      for (const c of others)
        entries.push(
          <MenuItem
            key={`to-${c.id}`}
            onSelect={choose(() => quiet(actions.moveChannelToCategory(kind, channel.id, c.id)))}
          >
            {c.name}
          </MenuItem>,
        );
      if (channel.categoryId !== null)
        entries.push(
          <MenuItem
            key="to-none"
            onSelect={choose(() => quiet(actions.moveChannelToCategory(kind, channel.id, null)))}
          >
            Sem categoria
          </MenuItem>,
        );
    }
    entries.push(
      <MenuSeparator key="sep2" />,
      <MenuItem
        key="rename"
        onSelect={choose(() =>
          prompt({
            title: kind === "text" ? "Renomear canal" : "Renomear sala",
            placeholder: "Novo nome",
            submitLabel: "Salvar",
            initial: channel.name,
            run: (name) => actions.renameChannel(kind, channel.id, name),
          }),
        )}
      >
        Renomear
      </MenuItem>,
      <MenuItem key="delete" danger onSelect={choose(() => void deleteChannel(kind, channel))}>
        {kind === "text" ? "Excluir canal" : "Excluir sala"}
      </MenuItem>,
    );
    return entries;
  };

  return (menu, mutedChannels) => {
    if (menu?.of === "server") return serverMenu();
    if (menu?.of === "category") return categoryMenu(menu.category);
    if (menu?.of === "channel")
      return channelMenu(menu.kind, menu.channel, mutedChannels.has(menu.channel.id));
    return [];
  };
}
