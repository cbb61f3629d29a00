// A failure dropped on purpose says why. A rejection handler that does nothing (an empty body, `undefined`, `void 0`
// or a bare `return`), without a word inside it, is refused, whatever it takes and also when it is passed by a name
// of this file (`const ignore = () => {}`); so is one passed by an imported name, whose body the reader cannot see
// here: use ignoreFailure("why") or logFailure(scope) (web/core/failures.ts, media-server/src/failures.ts), or say
// why in it.
// What a handler passed by an imported name stands for.
const IMPORTED = Symbol("imported");

export const noBareRejection = {
  meta: {
    type: "problem",
    messages: {
      bare: 'A dropped failure says why: ignoreFailure("why"), logFailure(scope), or a comment inside the handler.',
    },
    schema: [],
  },
  create(context) {
    const source = context.sourceCode;
    // An expression that gives nothing and does nothing.
    const nothing = (node) =>
      node === null ||
      (node.type === "Identifier" && node.name === "undefined") ||
      (node.type === "UnaryExpression" &&
        node.operator === "void" &&
        (node.argument.type === "Literal" || node.argument.type === "Identifier"));
    const emptyBlock = (block) =>
      block.body.every((statement) => statement.type === "ReturnStatement" && nothing(statement.argument)) &&
      source.getCommentsInside(block).length === 0;
    const bare = (fn) =>
      fn === IMPORTED ||
      (fn !== undefined &&
        (fn.type === "ArrowFunctionExpression" ||
          fn.type === "FunctionExpression" ||
          fn.type === "FunctionDeclaration") &&
        (fn.body.type === "BlockStatement" ? emptyBlock(fn.body) : nothing(fn.body)));
    // The function a name of this file stands for, when it is bound once to one.
    const named = (node, identifier) => {
      let scope = source.getScope(node);
      while (scope) {
        const variable = scope.set.get(identifier.name);
        if (variable) {
          const def = variable.defs.length === 1 ? variable.defs[0] : undefined;
          if (def?.type === "FunctionName") return def.node;
          if (def?.type === "ImportBinding") return IMPORTED;
          if (def?.type === "Variable" && def.parent.kind === "const") return def.node.init ?? undefined;
          return undefined;
        }
        scope = scope.upper;
      }
      return undefined;
    };
    const isBare = (node, handler) =>
      handler?.type === "Identifier" ? bare(named(node, handler)) : bare(handler);
    return {
      CallExpression(node) {
        const callee = node.callee;
        if (callee.type !== "MemberExpression" || callee.computed || callee.property.type !== "Identifier")
          return;
        const name = callee.property.name;
        const handler =
          name === "catch" ? node.arguments[0] : name === "then" ? node.arguments[1] : undefined;
        if (isBare(node, handler)) context.report({ node: handler, messageId: "bare" });
      },
    };
  },
};
