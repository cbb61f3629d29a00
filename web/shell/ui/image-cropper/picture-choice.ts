// How chosen pictures are framed: the cropper's settings per use. GIFs skip the cropper and go up unchanged.
export const IMAGE_TYPES = "image/png,image/jpeg,image/webp,image/gif";

export type CropKind = "avatar" | "banner" | "server-icon";

export interface CropSpec {
  aspect: number;
  outputWidth: number;
  round: boolean;
  title: string;
}

const SPECS: Record<CropKind, CropSpec> = {
  avatar: { aspect: 1, outputWidth: 256, round: true, title: "Ajustar foto" },
  banner: { aspect: 3, outputWidth: 1200, round: false, title: "Ajustar banner" },
  "server-icon": { aspect: 1, outputWidth: 256, round: true, title: "Ajustar ícone do servidor" },
};

export const cropFor = (kind: CropKind): CropSpec => SPECS[kind];

/** Whether a chosen file goes up as it is (a GIF) or through the cropper first. */
export const skipsCropper = (file: Blob): boolean => file.type === "image/gif";
