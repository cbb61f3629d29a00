import { noBareRejection } from "./no-bare-rejection.js";

/**
 * The lint of the packages beside the front end (the service, the media server): only the rules against failures
 * dropped without a word, over their TypeScript read with `parser` (each package's own `typescript-eslint`).
 */
export function reasonlessDropsConfig(parser) {
  return [
    { ignores: ["node_modules", ".data"] },
    {
      files: ["**/*.ts"],
      languageOptions: { parser },
      // Directives for rules this narrow set does not run are not a fault here.
      linterOptions: { reportUnusedDisableDirectives: "off" },
      plugins: { murvela: { rules: { "no-bare-rejection": noBareRejection } } },
      rules: {
        // An empty catch block is refused; one that holds a comment saying why is accepted.
        "no-empty": ["error", { allowEmptyCatch: false }],
        "murvela/no-bare-rejection": "error",
      },
    },
  ];
}
