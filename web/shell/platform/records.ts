import { z } from "zod";

// What the native share commands take and answer; the page hands these through unchanged.

export const MonitorInfoSchema = z.object({
  index: z.number(),
  name: z.string(),
  width: z.number(),
  height: z.number(),
  refreshRate: z.number(),
});
export type MonitorInfo = z.infer<typeof MonitorInfoSchema>;

export const WindowInfoSchema = z.object({
  hwnd: z.string(),
  title: z.string(),
  app: z.string(),
  pid: z.number(),
  width: z.number(),
  height: z.number(),
});
export type WindowInfo = z.infer<typeof WindowInfoSchema>;

export const StartNativeShareArgsSchema = z.object({
  roomUrl: z.string(),
  token: z.string(),
  monitorIndex: z.number(),
  windowHwnd: z.string().nullable(),
  width: z.number(),
  height: z.number(),
  fps: z.number(),
  audio: z.boolean(),
  hwAccel: z.boolean(),
});
export type StartNativeShareArgs = z.infer<typeof StartNativeShareArgsSchema>;

export const TrayStatusSchema = z.enum(["idle", "connected", "muted"]);
export type TrayStatus = z.infer<typeof TrayStatusSchema>;

export const UpdateInfoSchema = z.object({ version: z.string() });
export type UpdateInfo = z.infer<typeof UpdateInfoSchema>;

export const NotificationTargetSchema = z.object({
  channelId: z.string(),
  kind: z.enum(["dm", "channel"]),
});
export type NotificationTarget = z.infer<typeof NotificationTargetSchema>;
