// Length limits of the records count UTF-16 code units, as `.length` does; zod's own `.min` and `.max` on texts
// count code points, so an emoji would count once instead of twice. Shared with the local service.
import { z } from "zod";

/** `schema`, further held to `min` to `max` UTF-16 code units (after whatever it trims). */
export function withLength(schema: z.ZodString, min: number, max: number): z.ZodString {
  return schema.check((payload) => {
    const length = payload.value.length;
    if (length > max) {
      payload.issues.push({
        code: "too_big",
        origin: "string",
        maximum: max,
        inclusive: true,
        input: payload.value,
      });
    } else if (length < min) {
      payload.issues.push({
        code: "too_small",
        origin: "string",
        minimum: min,
        inclusive: true,
        input: payload.value,
      });
    }
  });
}

/** A text of `min` to `max` code units. */
export const text = (min: number, max: number) => withLength(z.string(), min, max);

/** A text of `min` to `max` code units once leading and trailing white space is removed. */
export const trimmedText = (min: number, max: number) => withLength(z.string().trim(), min, max);
