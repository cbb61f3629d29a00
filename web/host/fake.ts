// A stand-in for the desktop shell in tests: windows of one fake program share events, store files and secrets,
// and every call is recorded. It answers the plugin functions the bindings of this folder use, as the shell does, and
// refuses a command or an argument key that the page's vocabulary (page-commands.ts) does not hold.

import type { HostEvent, HostTransport } from "./transport-types.ts";
import type { NotificationPermission } from "./notification.ts";
import { LOG_LEVEL_NUMBERS, type LogLevel } from "./log.ts";
import { argumentError, commandEntry, inOpenerScope } from "./page-commands.ts";

export interface RecordedCall {
  window: string;
  command: string;
  args: Record<string, unknown>;
}

export interface FakeNotification {
  id: number;
  window: string;
  title: string;
  body: string | null;
  extra: Record<string, unknown> | null;
}

export interface FakeUpdate {
  version: string;
  date?: string | null;
  body?: string | null;
  /** Sizes of the download's chunks, reported as progress. */
  chunks?: number[];
  /** Leave the archive's size unknown (no content length). */
  unknownLength?: boolean;
  /** The download (or the install) rejects with this text, as a bad signature does. */
  failWith?: string;
}

export interface FakeWindowState {
  visible: boolean;
  minimized: boolean;
  maximized: boolean;
  focused: boolean;
  position: { x: number; y: number };
  size: { width: number; height: number };
  badgeCount: number | null;
  overlayIcon: number | null;
}

export type FakeHandler = (args: Record<string, unknown>, host: FakeHost) => unknown;

type Listener = { event: string; handler: (event: HostEvent) => void };

interface SharedStore {
  values: Map<string, unknown>;
  defaults: Record<string, unknown>;
}

/** The texts the shell answers with, so tests can compare. */
export const fakeErrors = {
  notFound: (command: string) => `command ${command} not found`,
  storePath: (path: string) =>
    `Arquivo de preferências recusado: "${path}" não é um nome de arquivo simples.`,
  resource: (rid: unknown) => `Recurso ${String(rid)} não existe.`,
  // The shell's capability refuses such an address before the opener sees it.
  openerScope: "plugin:opener|open_url not allowed: the address is outside the opener's scope",
  shortcutTaken: (shortcut: string) => `O atalho ${shortcut} já está em uso por outro programa.`,
};

function levelName(level: unknown): LogLevel | "?" {
  const found = Object.entries(LOG_LEVEL_NUMBERS).find(([, number]) => number === level);
  return found ? (found[0] as LogLevel) : "?";
}

function isBareFileName(path: string): boolean {
  return path !== "" && path !== "." && path !== ".." && !/[/\\\0]/.test(path);
}

/** One fake program: its windows, its data folder's store files, its keyring and what it was asked to do. */
export class FakeNetwork {
  readonly calls: RecordedCall[] = [];
  /** Store files as saved on disk, by file name. */
  readonly files = new Map<string, Record<string, unknown>>();
  readonly secrets = new Map<string, string>();
  readonly openedUrls: string[] = [];
  readonly revealedPaths: string[] = [];
  readonly notifications: FakeNotification[] = [];
  /** Records of the page's log call, with the level by name. */
  readonly logs: { window: string; level: LogLevel | "?"; message: string; file?: string }[] = [];
  /** Versions installed by the updater. */
  readonly installed: string[] = [];
  version = "0.1.172";
  notificationPermission: NotificationPermission = "granted";
  autostart = false;
  update: FakeUpdate | null = null;
  restarts = 0;
  exitCode: number | null = null;
  /** Accelerator → label of the window that registered it. */
  readonly shortcuts = new Map<string, string>();
  /** Accelerators that another program holds. */
  readonly takenShortcuts = new Set<string>();

  readonly hosts = new Map<string, FakeHost>();
  readonly stores = new Map<string, SharedStore>();
  private readonly overrides = new Map<string, FakeHandler>();
  private nextNotificationId = 1;

  /** The window with the label, created on first use. */
  window(label: string): FakeHost {
    let host = this.hosts.get(label);
    if (!host) {
      host = new FakeHost(label, this);
      this.hosts.set(label, host);
    }
    return host;
  }

  /** Replaces the answer of a command ("plugin:store|save", "set_tray_status"); a throw is the rejection. */
  handle(command: string, handler: FakeHandler): void {
    this.overrides.set(command, handler);
  }

  /** Makes a command reject with the text. */
  fail(command: string, text: string): void {
    this.handle(command, () => {
      throw text;
    });
  }

  handlerFor(command: string): FakeHandler | undefined {
    return this.overrides.get(command);
  }

  /** An event from the native half to every window. */
  emit(event: string, payload?: unknown): void {
    for (const host of this.hosts.values()) host.deliver(event, payload);
  }

  /** An event from the native half to one window. */
  emitTo(label: string, event: string, payload?: unknown): void {
    this.hosts.get(label)?.deliver(event, payload);
  }

  /** The user presses and releases a registered global shortcut while another program has the focus. */
  pressShortcut(shortcut: string): void {
    const owner = this.shortcuts.get(shortcut);
    if (owner === undefined) return;
    this.emitTo(owner, "global-shortcut:event", { shortcut, state: "Pressed" });
    this.emitTo(owner, "global-shortcut:event", { shortcut, state: "Released" });
  }

  /** The user clicks a notification (the last one when no id is given). */
  clickNotification(id?: number): void {
    const shown = id === undefined ? this.notifications.at(-1) : this.notifications.find((n) => n.id === id);
    if (!shown) return;
    const { window, ...action } = shown;
    this.emitTo(window, "notification:action", action);
  }

  addNotification(window: string, title: string, body: string | null, extra: Record<string, unknown> | null) {
    this.notifications.push({ id: this.nextNotificationId++, window, title, body, extra });
  }

  sharedStore(path: string, defaults: Record<string, unknown>): SharedStore {
    let store = this.stores.get(path);
    if (!store) {
      store = { values: new Map(), defaults };
      this.readStoreFile(path, store);
      this.stores.set(path, store);
    }
    return store;
  }

  readStoreFile(path: string, store: SharedStore): void {
    store.values = new Map(Object.entries({ ...store.defaults, ...(this.files.get(path) ?? {}) }));
  }
}

/** One fake window: the transport its page talks through, and its window state. */
export class FakeHost implements HostTransport {
  readonly state: FakeWindowState = {
    visible: true,
    minimized: false,
    maximized: false,
    focused: false,
    position: { x: 0, y: 0 },
    size: { width: 800, height: 600 },
    badgeCount: null,
    overlayIcon: null,
  };
  private listeners = new Set<Listener>();
  private resources = new Map<
    number,
    { kind: "store"; path: string } | { kind: "image" } | { kind: "update" }
  >();
  private nextRid = 1;

  constructor(
    readonly windowLabel: string,
    readonly network: FakeNetwork,
  ) {}

  /** Makes this window the page's host (globalThis.__MURVELA_HOST__); returns the undo. */
  install(): () => void {
    const before = globalThis.__MURVELA_HOST__;
    globalThis.__MURVELA_HOST__ = this;
    return () => {
      globalThis.__MURVELA_HOST__ = before;
    };
  }

  /** Calls this window recorded, in order. */
  get calls(): RecordedCall[] {
    return this.network.calls.filter((call) => call.window === this.windowLabel);
  }

  /** The user moves the window: the shell sends the moved event. */
  moveTo(x: number, y: number): void {
    this.state.position = { x, y };
    this.deliver("window:moved", { x, y });
  }

  listenerCount(event: string): number {
    return [...this.listeners].filter((listener) => listener.event === event).length;
  }

  deliver(event: string, payload: unknown): void {
    for (const listener of [...this.listeners]) {
      if (listener.event === event) listener.handler({ event, payload: structuredClone(payload) });
    }
  }

  async invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    const copy = structuredClone(args);
    this.network.calls.push({ window: this.windowLabel, command, args: copy });
    await Promise.resolve();
    // Only what the page's vocabulary holds reaches the shell, with the keys it names.
    const entry = commandEntry(command);
    if (!entry) throw fakeErrors.notFound(command);
    const refused = argumentError(command, entry, copy);
    if (refused !== null) throw refused;
    const override = this.network.handlerFor(command);
    const answer = override ? await override(copy, this) : await this.answer(command, copy);
    return structuredClone(answer) as T;
  }

  async listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => void> {
    const listener: Listener = { event, handler: handler as (event: HostEvent) => void };
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  async emit(event: string, payload?: unknown): Promise<void> {
    this.network.emit(event, payload);
  }

  async emitTo(targetLabel: string, event: string, payload?: unknown): Promise<void> {
    this.network.emitTo(targetLabel, event, payload);
  }

  private addResource(
    resource: { kind: "store"; path: string } | { kind: "image" } | { kind: "update" },
  ): number {
    const rid = this.nextRid++;
    this.resources.set(rid, resource);
    return rid;
  }

  private storeOf(args: Record<string, unknown>): SharedStore {
    const resource = this.resources.get(args.rid as number);
    if (!resource || resource.kind !== "store") throw fakeErrors.resource(args.rid);
    return this.network.stores.get(resource.path)!;
  }

  private async answer(command: string, args: Record<string, unknown>): Promise<unknown> {
    const net = this.network;
    const [plugin, fn] = command.startsWith("plugin:") ? command.slice(7).split("|") : ["", command];
    const key = args.key as string;
    switch (`${plugin}|${fn}`) {
      case "app|version":
        return net.version;

      case "window|close":
      case "window|hide":
        this.state.visible = false;
        return null;
      case "window|show":
        this.state.visible = true;
        return null;
      case "window|minimize":
        this.state.minimized = true;
        return null;
      case "window|unminimize":
        this.state.minimized = false;
        return null;
      case "window|toggle_maximize":
        this.state.maximized = !this.state.maximized;
        return null;
      case "window|set_focus":
        for (const host of net.hosts.values()) host.state.focused = host === this;
        return null;
      case "window|start_dragging":
        return null;
      case "window|set_position":
        this.state.position = { x: args.x as number, y: args.y as number };
        return null;
      case "window|set_size":
        this.state.size = { width: args.width as number, height: args.height as number };
        return null;
      case "window|outer_position":
        return this.state.position;
      case "window|set_badge_count":
        this.state.badgeCount = (args.count as number | null) || null;
        return null;
      case "window|set_overlay_icon":
        this.state.overlayIcon = args.rid as number | null;
        return null;
      case "window|available_monitors":
        return [
          { name: "FAKE-1", position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 },
        ];

      case "image|new":
        return this.addResource({ kind: "image" });
      case "resources|close":
        if (!this.resources.delete(args.rid as number)) throw fakeErrors.resource(args.rid);
        return null;

      case "store|load": {
        const path = args.path as string;
        if (!isBareFileName(path)) throw fakeErrors.storePath(path);
        net.sharedStore(path, (args.defaults as Record<string, unknown>) ?? {});
        for (const [rid, resource] of this.resources) {
          if (resource.kind === "store" && resource.path === path) return rid;
        }
        return this.addResource({ kind: "store", path });
      }
      case "store|get_store": {
        for (const [rid, resource] of this.resources) {
          if (resource.kind === "store" && resource.path === args.path) return rid;
        }
        return null;
      }
      case "store|set":
        this.storeOf(args).values.set(key, args.value);
        return null;
      case "store|get": {
        const values = this.storeOf(args).values;
        return { exists: values.has(key), value: values.get(key) ?? null };
      }
      case "store|has":
        return this.storeOf(args).values.has(key);
      case "store|delete":
        return this.storeOf(args).values.delete(key);
      case "store|clear":
        this.storeOf(args).values.clear();
        return null;
      case "store|reset": {
        const store = this.storeOf(args);
        store.values = new Map(Object.entries(store.defaults));
        return null;
      }
      case "store|keys":
        return [...this.storeOf(args).values.keys()];
      case "store|values":
        return [...this.storeOf(args).values.values()];
      case "store|entries":
        return [...this.storeOf(args).values.entries()];
      case "store|length":
        return this.storeOf(args).values.size;
      case "store|reload": {
        const store = this.storeOf(args);
        const path = (this.resources.get(args.rid as number) as { path: string }).path;
        net.readStoreFile(path, store);
        return null;
      }
      case "store|save": {
        const store = this.storeOf(args);
        const path = (this.resources.get(args.rid as number) as { path: string }).path;
        net.files.set(path, Object.fromEntries(store.values));
        return null;
      }

      case "secrets|get":
        return net.secrets.get(key) ?? null;
      case "secrets|set":
        net.secrets.set(key, args.value as string);
        return null;
      case "secrets|delete":
        net.secrets.delete(key);
        return null;

      case "notification|is_permission_granted":
        return net.notificationPermission === "granted";
      case "notification|request_permission":
        return net.notificationPermission;
      case "notification|notify": {
        const options = args.options as {
          title: string;
          body: string | null;
          extra: Record<string, unknown> | null;
        };
        net.addNotification(this.windowLabel, options.title, options.body, options.extra);
        return null;
      }

      case "opener|open_url": {
        const url = args.url as string;
        if (!inOpenerScope(url)) throw fakeErrors.openerScope;
        net.openedUrls.push(url);
        return null;
      }
      case "opener|reveal_item_in_dir":
        net.revealedPaths.push(args.path as string);
        return null;

      case "log|log":
        net.logs.push({
          window: this.windowLabel,
          level: levelName(args.level),
          message: args.message as string,
          ...(args.file === undefined ? {} : { file: args.file as string }),
        });
        return null;

      case "global-shortcut|is_registered":
        return net.shortcuts.has(args.shortcut as string);
      case "global-shortcut|register": {
        const shortcut = args.shortcut as string;
        if (net.takenShortcuts.has(shortcut) || net.shortcuts.has(shortcut))
          throw fakeErrors.shortcutTaken(shortcut);
        net.shortcuts.set(shortcut, this.windowLabel);
        return null;
      }
      case "global-shortcut|unregister":
        net.shortcuts.delete(args.shortcut as string);
        return null;

      case "autostart|enable":
        net.autostart = true;
        return null;
      case "autostart|disable":
        net.autostart = false;
        return null;
      case "autostart|is_enabled":
        return net.autostart;

      case "updater|check": {
        if (!net.update) return null;
        const rid = this.addResource({ kind: "update" });
        const { version, date = null, body = null } = net.update;
        return { rid, version, currentVersion: net.version, date, body };
      }
      case "updater|download":
        return this.download(args.rid as number);
      case "updater|install":
        return this.installUpdate(args.rid as number);
      case "updater|download_and_install":
        await this.download(args.rid as number);
        return this.installUpdate(args.rid as number);

      case "process|restart":
        net.restarts += 1;
        return null;
      case "process|exit":
        net.exitCode = (args.code as number) ?? 0;
        return null;
    }
    throw fakeErrors.notFound(command);
  }

  private updateOf(rid: number): FakeUpdate {
    const update = this.network.update;
    if (this.resources.get(rid)?.kind !== "update" || !update) throw fakeErrors.resource(rid);
    return update;
  }

  private async download(rid: number): Promise<null> {
    const update = this.updateOf(rid);
    const chunks = update.chunks ?? [50, 50];
    const total = chunks.reduce((sum, size) => sum + size, 0);
    const started = update.unknownLength ? {} : { contentLength: total };
    this.deliver("updater:progress", { rid, event: "Started", data: started });
    for (const chunkLength of chunks)
      this.deliver("updater:progress", { rid, event: "Progress", data: { chunkLength } });
    if (update.failWith) throw update.failWith;
    this.deliver("updater:progress", { rid, event: "Finished" });
    return null;
  }

  private installUpdate(rid: number): null {
    const update = this.updateOf(rid);
    if (update.failWith) throw update.failWith;
    this.network.installed.push(update.version);
    return null;
  }
}

export interface FakeHostOptions {
  /** The window's label; "main" when not given. */
  label?: string;
  /** Join the windows of this fake program; a new program when not given. */
  network?: FakeNetwork;
}

/**
 * `use(host)` makes the host the page's transport until the end of the test (the vitest `afterEach` is passed in,
 * so this module does not depend on the test runner).
 */
export function fakeHostPerTest(afterEach: (fn: () => void) => void) {
  let undo: (() => void) | undefined;
  const use = (host: FakeHost): FakeHost => {
    undo?.();
    undo = host.install();
    return host;
  };
  afterEach(() => {
    undo?.();
    undo = undefined;
  });
  return { use };
}

/** A fake window of a fake program. `host.network.window("call-widget")` adds another window to the same program. */
export function createFakeHost(options: FakeHostOptions = {}): FakeHost {
  return (options.network ?? new FakeNetwork()).window(options.label ?? "main");
}
