// A cat's look and its drawing: the pixel canvas, the colour functions, the sprites and the portraits. The party
// widget page draws its cats with this alone, so nothing here may import the rest of the game (types aside).
export * from "./pixel-canvas.ts";
export * from "./palette.ts";
export * from "./cat-sprite.ts";
export * from "./cat-cache.ts";
