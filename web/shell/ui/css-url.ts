// An address as a CSS url() value: always quoted, with everything but plain characters escaped, so no address can
// end the value and add declarations of its own.
export function cssUrl(address: string): string {
  const escaped = [...address]
    .map((ch) => (/[A-Za-z0-9._~:/?#@!$&*+,=%-]/u.test(ch) ? ch : `\\${ch.codePointAt(0)!.toString(16)} `))
    .join("");
  return `url("${escaped}")`;
}
