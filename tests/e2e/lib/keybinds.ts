/** A Ctrl+Shift key bound as the settings record it. */
export const keyBind = (code: string, key: string) => ({
  type: "key",
  accelerator: `CommandOrControl+Shift+${code}`,
  label: `Ctrl + Shift + ${key}`,
  key,
  code,
  ctrl: true,
  alt: false,
  shift: true,
});
