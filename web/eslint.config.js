import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

// A failure dropped on purpose says why. A rejection handler that takes nothing and does nothing, without a word
// inside it, is refused: use ignoreFailure("why") or logFailure(scope) from core/failures.ts, or say why in it.
// Empty catch blocks are refused by no-empty, which accepts one that holds a comment.
const noBareRejection = {
  meta: {
    type: "problem",
    messages: {
      bare: 'A dropped failure says why: ignoreFailure("why") or logFailure(scope) from core/failures.ts.',
    },
    schema: [],
  },
  create(context) {
    const source = context.sourceCode;
    const bare = (fn) =>
      fn !== undefined &&
      (fn.type === "ArrowFunctionExpression" || fn.type === "FunctionExpression") &&
      fn.params.length === 0 &&
      ((fn.body.type === "BlockStatement" &&
        fn.body.body.length === 0 &&
        source.getCommentsInside(fn.body).length === 0) ||
        (fn.body.type === "Identifier" && fn.body.name === "undefined"));
    return {
      CallExpression(node) {
        const callee = node.callee;
        if (callee.type !== "MemberExpression" || callee.computed || callee.property.type !== "Identifier")
          return;
        const name = callee.property.name;
        const handler =
          name === "catch" ? node.arguments[0] : name === "then" ? node.arguments[1] : undefined;
        if (bare(handler)) context.report({ node: handler, messageId: "bare" });
      },
    };
  },
};

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks, murvela: { rules: { "no-bare-rejection": noBareRejection } } },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "no-empty": ["error", { allowEmptyCatch: false }],
      "murvela/no-bare-rejection": "error",
    },
  },
);
