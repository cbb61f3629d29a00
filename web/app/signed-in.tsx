// What only a signed-in user sees, in a chunk of its own: the sign-in screen paints without parsing any of it.
export { MainLayout } from "./MainLayout.tsx";
export { CallWidgetController } from "../shell/companion/CallWidgetController.tsx";
export { QuickSwitcher } from "../shell/switcher/QuickSwitcher.tsx";
export { SettingsHost } from "../settings/SettingsHost.tsx";
export { ServerSettings } from "../settings/server/ServerSettings.tsx";
export { FullProfileHost } from "../community/profile/FullProfileCard.tsx";
