import { z } from "zod";
import { invokePlugin, hostTransport } from "./host.ts";
import type { UnlistenFn } from "./event.ts";

export type NotificationPermission = "granted" | "denied" | "default";

export interface NotificationOptions {
  title: string;
  /** Shown as plain text: markup in it stays visible as typed. */
  body?: string;
  /** Handed back unchanged to the action listeners when the user clicks the notification. */
  extra?: Record<string, unknown>;
}

/** The event the shell sends the window that showed a notification when the user clicks it. */
export const NOTIFICATION_ACTION_EVENT = "notification:action";

export const NotificationActionSchema = z.object({
  id: z.number(),
  title: z.string(),
  body: z.string().nullable(),
  extra: z.record(z.string(), z.unknown()).nullable(),
});
export type NotificationAction = z.infer<typeof NotificationActionSchema>;

export function isPermissionGranted(): Promise<boolean> {
  return invokePlugin<boolean>("notification", "is_permission_granted");
}

export function requestPermission(): Promise<NotificationPermission> {
  return invokePlugin<NotificationPermission>("notification", "request_permission");
}

export function sendNotification(options: NotificationOptions): Promise<void> {
  return invokePlugin<void>("notification", "notify", {
    options: { title: options.title, body: options.body ?? null, extra: options.extra ?? null },
  });
}

/** Calls the handler for every click on a notification this window showed. */
export function onAction(handler: (action: NotificationAction) => void): Promise<UnlistenFn> {
  return hostTransport().listen(NOTIFICATION_ACTION_EVENT, (event) => {
    const action = NotificationActionSchema.safeParse(event.payload);
    if (action.success) handler(action.data);
  });
}
