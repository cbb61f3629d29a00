// What the page may ask of the shell, as config/page_commands.json writes it down for both halves: the program's
// commands and the plugin functions, each with its argument keys. The test fake refuses whatever the table does
// not hold, as the shell would.

import table from "../../config/page_commands.json";

export interface CommandEntry {
  /** Keys always sent; the shell refuses a call without one. Values are examples. */
  args?: Record<string, unknown>;
  /** Keys that may be left out or null. */
  optional?: Record<string, unknown>;
  /** Keys taken as they come. */
  untyped?: Record<string, unknown>;
  /** The opener's address schemes, compared without regard to case. */
  scope?: string[];
  bodyReadsArgs?: boolean;
}

export const programCommands: Readonly<Record<string, CommandEntry>> = table.commands;
export const pluginFunctions: Readonly<Record<string, Readonly<Record<string, CommandEntry>>>> =
  table.plugins;

/** The entry of a command ("set_tray_status") or a plugin function ("plugin:store|get"), or undefined. */
export function commandEntry(command: string): CommandEntry | undefined {
  const plugin = /^plugin:([^|]+)\|(.+)$/.exec(command);
  if (!plugin) return Object.hasOwn(programCommands, command) ? programCommands[command] : undefined;
  const functions = Object.hasOwn(pluginFunctions, plugin[1]) ? pluginFunctions[plugin[1]] : undefined;
  return functions && Object.hasOwn(functions, plugin[2]) ? functions[plugin[2]] : undefined;
}

/** The name the shell's argument errors give: the function of a plugin call, else the command. */
function functionName(command: string): string {
  return command.includes("|") ? command.slice(command.indexOf("|") + 1) : command;
}

/** The shell's refusal of a record that does not fit the entry, in its words; null when it fits. */
export function argumentError(
  command: string,
  entry: CommandEntry,
  args: Record<string, unknown>,
): string | null {
  const fn = functionName(command);
  for (const key of Object.keys(entry.args ?? {})) {
    if (!Object.hasOwn(args, key))
      return `invalid args \`${key}\` for command \`${fn}\`: command ${fn} missing required key ${key}`;
  }
  const known = new Set([
    ...Object.keys(entry.args ?? {}),
    ...Object.keys(entry.optional ?? {}),
    ...Object.keys(entry.untyped ?? {}),
  ]);
  for (const key of Object.keys(args)) {
    if (!known.has(key)) return `invalid args \`${key}\` for command \`${fn}\`: the command has no such key`;
  }
  return null;
}

/** Whether the opener takes the address: one of its schemes, in any case. */
export function inOpenerScope(url: string): boolean {
  const lower = url.toLowerCase();
  return (pluginFunctions.opener.open_url.scope ?? []).some((scheme) => lower.startsWith(scheme));
}
