// A failure dropped on purpose says why. A rejection handler that takes nothing and does nothing, without a word
// inside it, is refused, also when it is passed by a name of this file (`const ignore = () => {}`): use
// ignoreFailure("why") or logFailure(scope) from core/failures.ts, or say why in it.
export const noBareRejection = {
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
      (fn.type === "ArrowFunctionExpression" ||
        fn.type === "FunctionExpression" ||
        fn.type === "FunctionDeclaration") &&
      fn.params.length === 0 &&
      ((fn.body.type === "BlockStatement" &&
        fn.body.body.length === 0 &&
        source.getCommentsInside(fn.body).length === 0) ||
        (fn.body.type === "Identifier" && fn.body.name === "undefined"));
    // The function a name of this file stands for, when it is bound once to one.
    const named = (node, identifier) => {
      let scope = source.getScope(node);
      while (scope) {
        const variable = scope.set.get(identifier.name);
        if (variable) {
          const def = variable.defs.length === 1 ? variable.defs[0] : undefined;
          if (def?.type === "FunctionName") return def.node;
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
