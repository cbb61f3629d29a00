// Every local preference key and page event of the front end. Values are texts in local storage.

export const PREFS_PREFIX = "dravo.";

export const PREF_KEYS = {
  token: "dravo.token",
  status: "dravo.status",
  activeServerId: "dravo.activeServerId",
  gameActivity: "dravo.gameActivity",
  notify: "dravo.notify",
  closedDms: "dravo.closedDms",
  muteGlobalChat: "dravo.muteGlobalChat",
  uiVersion: "dravo.uiVersion",
  uiVersionChosen: "dravo.uiVersionChosen",
  reduceTransparency: "dravo.reduceTransparency",
  motionOff: "dravo.motionOff",
  performance: "dravo.performance",
  seasonOverride: "dravo.seasonOverride",
  uiScale: "dravo.uiScale",
  accent: "dravo.accent",
  chatBg: "dravo.chatBg",
  chatBgDim: "dravo.chatBgDim",
  autoUpdate: "dravo.autoUpdate",
  autostart: "dravo.autostart",
  callWidget: "dravo.callWidget",
  callWidgetPosition: "dravo.callWidget.position",
  widgetPosition: "dravo.widget.position",
  changelogSeen: "dravo.changelogSeen",
  sfx: "dravo.sfx",
  keybinds: "dravo.keybinds",
  micId: "dravo.micId",
  speakerId: "dravo.speakerId",
  volumes: "dravo.volumes",
  streamVolumes: "dravo.streamVolumes",
  audioProbe: "dravo.audioProbe",
  sharePreset: "dravo.sharePreset",
  shareAudio: "dravo.shareAudio",
  shareCodec: "dravo.shareCodec",
  shareHwAccel: "dravo.shareHwAccel",
  noiseMode: "dravo.noiseMode",
  noiseFilter: "dravo.noiseFilter",
  noiseAiMode: "dravo.noiseAiMode",
  micGate: "dravo.micGate",
  trustedLinkHosts: "dravo.trustedLinkHosts",
  emojiRecents: "dravo.emojiRecents",
  collapsed: "dravo.collapsed",
  instrumentMutes: "dravo.instrumentMutes",
  dravonMuted: "dravo.dravon.muted",
} as const;

const ACCOUNTS_PREFIX = "dravo.accounts.";

/** The saved accounts for one API host. */
export const accountsKey = (apiHost: string) => `${ACCOUNTS_PREFIX}${apiHost}`;
export const mutedChannelsKey = (userId: string) => `dravo.mutedChannels.${userId}`;
export const chatBgKey = (channelId: string) => `dravo.chatBg.${channelId}`;
export type SeasonFlag = "off" | "fxOff" | "sfxOff" | "seen";
export const seasonFlagKey = (seasonId: string, flag: SeasonFlag) => `dravo.season.${seasonId}.${flag}`;
export const gameBetaWelcomeKey = (userId: string) => `dravo.game.beta-welcome.${userId}`;
/** Holds "1" once the user made their cat at the first visit, so a later start does not ask again. */
export const gameCatMadeKey = (userId: string) => `dravo.game.cat-made.${userId}`;

export function isPrefKey(key: string): boolean {
  return key.startsWith(PREFS_PREFIX);
}

/** Keys that hold a bearer token never reach the preferences file. */
export function isTokenKey(key: string): boolean {
  return key === PREF_KEYS.token || key.startsWith(ACCOUNTS_PREFIX);
}

/** A preference that the native preferences file may hold. */
export function isMirroredKey(key: string): boolean {
  return isPrefKey(key) && !isTokenKey(key);
}

/** Events on the page's window object; they reach only the views of the same window. */
export const PAGE_EVENTS = {
  uiVersion: "dravo:ui-version",
  uiScale: "dravo:ui-scale",
  accent: "dravo:accent",
  season: "dravo:season",
  chatBg: "dravo:chatbg",
  callWidget: "dravo:call-widget",
  quickSwitcher: "dravo:quick-switcher",
  chatBubble: "dravo:chat-bubble",
  gameActivity: "dravo:gameactivity",
  shareSetup: "dravo:share-setup",
} as const;

export type PageEvent = (typeof PAGE_EVENTS)[keyof typeof PAGE_EVENTS];

/** The detail each custom page event carries; plain events carry none. */
export interface PageEventDetail {
  "dravo:ui-version": string;
  "dravo:ui-scale": number;
  "dravo:accent": string;
  "dravo:season": undefined;
  "dravo:chatbg": undefined;
  "dravo:call-widget": undefined;
  "dravo:quick-switcher": undefined;
  "dravo:chat-bubble": { userId: string; text: string };
  "dravo:gameactivity": undefined;
  "dravo:share-setup": undefined;
}

const PLAIN_EVENTS: ReadonlySet<PageEvent> = new Set([
  PAGE_EVENTS.season,
  PAGE_EVENTS.callWidget,
  PAGE_EVENTS.quickSwitcher,
  PAGE_EVENTS.gameActivity,
  PAGE_EVENTS.shareSetup,
]);

/** Raises a page event on this window: a plain event, or a custom one with its detail. */
export function dispatchPageEvent<E extends PageEvent>(
  name: E,
  ...detail: PageEventDetail[E] extends undefined ? [] : [PageEventDetail[E]]
): void {
  const event = PLAIN_EVENTS.has(name) ? new Event(name) : new CustomEvent(name, { detail: detail[0] });
  window.dispatchEvent(event);
}
