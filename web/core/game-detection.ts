// Which known game the user is playing, from the names of the running processes, so others see it beside the
// user's name. Only the desktop program can list processes; in a browser nothing is detected.
import { runningGames } from "../host/process.ts";
import { getHostTransport } from "../host/transport.ts";

/** Process name (lower case, without ".exe") → game; the first pair whose process runs wins. */
export const GAME_PROCESSES: readonly (readonly [string, string])[] = [
  ["cs2", "Counter-Strike 2"],
  ["valorant-win64-shipping", "VALORANT"],
  ["league of legends", "League of Legends"],
  ["fortniteclient-win64-shipping", "Fortnite"],
  ["gta5", "GTA V"],
  ["gta5_enhanced", "GTA V"],
  ["fivem", "FiveM (GTA RP)"],
  ["minecraft:java", "Minecraft"],
  ["minecraft.windows", "Minecraft"],
  ["robloxplayerbeta", "Roblox"],
  ["rocketleague", "Rocket League"],
  ["r5apex", "Apex Legends"],
  ["r5apex_dx12", "Apex Legends"],
  ["cod", "Call of Duty"],
  ["overwatch", "Overwatch 2"],
  ["dota2", "Dota 2"],
  ["tslgame", "PUBG"],
  ["rainbowsix", "Rainbow Six Siege"],
  ["rainbowsix_be", "Rainbow Six Siege"],
  ["palworld-win64-shipping", "Palworld"],
  ["terraria", "Terraria"],
  ["stardew valley", "Stardew Valley"],
  ["eldenring", "Elden Ring"],
  ["sekiro", "Sekiro"],
  ["hades2", "Hades II"],
  ["hades", "Hades"],
  ["among us", "Among Us"],
  ["fallguys_client_game", "Fall Guys"],
  ["genshinimpact", "Genshin Impact"],
  ["starrail", "Honkai: Star Rail"],
  ["ts4_x64", "The Sims 4"],
  ["eurotrucks2", "Euro Truck Simulator 2"],
  ["phasmophobia", "Phasmophobia"],
  ["lethal company", "Lethal Company"],
  ["rustclient", "Rust"],
  ["shootergame", "ARK: Survival"],
  ["valheim", "Valheim"],
  ["7daystodie", "7 Days to Die"],
  ["deadbydaylight-win64-shipping", "Dead by Daylight"],
  ["left4dead2", "Left 4 Dead 2"],
  ["bg3", "Baldur's Gate 3"],
  ["bg3_dx11", "Baldur's Gate 3"],
  ["cyberpunk2077", "Cyberpunk 2077"],
  ["witcher3", "The Witcher 3"],
  ["rdr2", "Red Dead Redemption 2"],
  ["hogwartslegacy", "Hogwarts Legacy"],
  ["sotgame", "Sea of Thieves"],
  ["helldivers2", "Helldivers 2"],
  ["marvel-win64-shipping", "Marvel Rivals"],
  ["osu!", "osu!"],
  ["aces", "War Thunder"],
  ["wow", "World of Warcraft"],
  ["albion-online", "Albion Online"],
  ["brawlhalla", "Brawlhalla"],
  ["tibia", "Tibia"],
  ["geometrydash", "Geometry Dash"],
  ["celeste", "Celeste"],
  ["hollow_knight", "Hollow Knight"],
  ["cuphead", "Cuphead"],
  ["repo", "R.E.P.O."],
  ["schedule i", "Schedule I"],
  ["balatro", "Balatro"],
  ["content warning", "Content Warning"],
  ["factorygame", "Satisfactory"],
  ["factorio", "Factorio"],
  ["rimworldwin64", "RimWorld"],
  ["civilizationvi", "Civilization VI"],
  ["aoe2de", "Age of Empires II DE"],
  ["sc2_x64", "StarCraft II"],
  ["hearthstone", "Hearthstone"],
  ["diablo iv", "Diablo IV"],
  ["pathofexile", "Path of Exile"],
  ["pathofexilesteam", "Path of Exile"],
  ["destiny2", "Destiny 2"],
  ["warframe.x64", "Warframe"],
  ["fc25", "EA FC 25"],
  ["fc26", "EA FC 26"],
  ["efootball", "eFootball"],
  ["forzahorizon5", "Forza Horizon 5"],
  ["acs", "Assetto Corsa"],
  ["beamng.drive.x64", "BeamNG.drive"],
  ["nms", "No Man's Sky"],
  ["subnautica", "Subnautica"],
  ["raft", "Raft"],
  ["oncehuman", "Once Human"],
  ["discovery", "THE FINALS"],
  ["haloinfinite", "Halo Infinite"],
  ["doometernalx64vk", "DOOM Eternal"],
  ["gow", "God of War"],
  ["monsterhunterwilds", "Monster Hunter Wilds"],
  ["monsterhunterworld", "Monster Hunter: World"],
  ["escapefromtarkov", "Escape from Tarkov"],
  ["dayz_x64", "DayZ"],
  ["arma3", "Arma 3"],
  ["bannerlord", "Mount & Blade II"],
  ["hoi4", "Hearts of Iron IV"],
  ["eu4", "Europa Universalis IV"],
  ["ck3", "Crusader Kings III"],
  ["stellaris", "Stellaris"],
  ["cities2", "Cities: Skylines II"],
  ["cities", "Cities: Skylines"],
  ["lostark", "Lost Ark"],
  ["blackdesert64", "Black Desert"],
  ["newworld", "New World"],
  ["ffxiv_dx11", "Final Fantasy XIV"],
  ["gw2-64", "Guild Wars 2"],
  ["eso64", "The Elder Scrolls Online"],
  ["skyrimse", "Skyrim"],
  ["fallout4", "Fallout 4"],
  ["starfield", "Starfield"],
  ["tf_win64", "Team Fortress 2"],
  ["gmod", "Garry's Mod"],
];

const GAME_ACTIVITY_KEY = "dravo.gameActivity";

export const isDesktopShell = (): boolean => getHostTransport() !== null;

/** Only the text "false" turns detection off; an unreadable store leaves it on. */
export function gameActivityEnabled(): boolean {
  try {
    return localStorage.getItem(GAME_ACTIVITY_KEY) !== "false";
  } catch {
    return true;
  }
}

/** The game of the first table row whose process is in the list; names are compared whole, case ignored. */
export function gameOf(processNames: readonly string[]): string | null {
  const running = new Set(processNames.map((name) => name.toLowerCase().replace(/\.exe$/, "")));
  return GAME_PROCESSES.find(([process]) => running.has(process))?.[1] ?? null;
}

export async function detectRunningGame(): Promise<string | null> {
  if (!isDesktopShell() || !gameActivityEnabled()) return null;
  try {
    return gameOf((await runningGames()) ?? []);
  } catch {
    return null;
  }
}
