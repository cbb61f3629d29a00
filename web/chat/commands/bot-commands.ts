export interface BotCommand {
  name: string;
  args?: string;
  desc: string;
}

/** What staff can ask the bot in their conversation with it. */
export const adminBotCommands: readonly BotCommand[] = [
  { name: "status", desc: "Resumo: quem está online, em voz e transmitindo; usuários e servidores" },
  { name: "live", desc: "Quem está transmitindo agora (sala · servidor)" },
  { name: "voz", desc: "Quem está em chamada, por sala" },
  { name: "servidores", desc: "Servidores criados (membros, online, dono)" },
  { name: "usuarios", desc: "Totais de usuários e os últimos cadastros" },
  { name: "banir", args: "<id|nome> [motivo]", desc: "Bane da Murvela inteira (derruba na hora)" },
  { name: "desbanir", args: "<id|nome>", desc: "Tira o ban" },
  { name: "aviso", args: "<texto>", desc: "Manda uma mensagem da Murvela pra todo mundo, no privado" },
  {
    name: "recebidas",
    args: "[quantas]",
    desc: "Últimas mensagens que mandaram pra Murvela (quem, quando, o quê)",
  },
  { name: "dj", args: "<id|nome>", desc: "Libera a pessoa pra comandar a música (/tocar, /pular…)" },
  { name: "tirardj", args: "<id|nome>", desc: "Tira a liberação da música" },
  { name: "djs", desc: "Quem pode comandar a música" },
  { name: "ajuda", desc: "Lista os comandos" },
];

/** The music player's commands, in any server text channel for people with music access. */
export const musicBotCommands: readonly BotCommand[] = [
  { name: "tocar", args: "<link ou nome>", desc: "Toca na sua sala de voz, ou põe no fim da fila" },
  { name: "pular", desc: "Vai pra próxima da fila" },
  { name: "pausar", desc: "Pausa a música" },
  { name: "continuar", desc: "Retoma de onde parou" },
  { name: "fila", desc: "Mostra o que está tocando e as próximas" },
  { name: "parar", desc: "Limpa a fila e tira a Murvela da sala" },
];

export interface CommandTable {
  heading: string;
  commands: readonly BotCommand[];
}

export const ADMIN_TABLE: CommandTable = { heading: "🐱 Comandos da Murvela", commands: adminBotCommands };
export const MUSIC_TABLE: CommandTable = { heading: "🎵 Música na sala de voz", commands: musicBotCommands };

export function filterBotCommands(table: readonly BotCommand[], typed: string): BotCommand[] {
  const prefix = typed.trim().toLowerCase();
  return table.filter((c) => c.name.startsWith(prefix));
}

/** The table the composer offers: the admin one in the bot conversation wins over music in a channel. */
export function commandTableFor(where: {
  botConversation: boolean;
  serverChannel: boolean;
  isAdmin: boolean;
  musicAccess: boolean;
}): CommandTable | null {
  if (where.botConversation && where.isAdmin) return ADMIN_TABLE;
  if (where.serverChannel && where.musicAccess) return MUSIC_TABLE;
  return null;
}

/** The commands to list for the composer's whole text, or none when it is not a bare "/word". */
export function commandMatches(table: CommandTable | null, text: string): BotCommand[] {
  const typed = /^\/(\S*)$/.exec(text);
  return table && typed ? filterBotCommands(table.commands, typed[1]) : [];
}
