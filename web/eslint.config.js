import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import { noBareRejection } from "./lint/no-bare-rejection.js";

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks, murvela: { rules: { "no-bare-rejection": noBareRejection } } },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // An empty catch block is refused; one that holds a comment saying why is accepted.
      "no-empty": ["error", { allowEmptyCatch: false }],
      "murvela/no-bare-rejection": "error",
    },
  },
);
