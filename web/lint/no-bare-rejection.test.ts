import { Linter } from "eslint";
import { expect, it } from "vitest";
import { noBareRejection } from "./no-bare-rejection.js";

const linter = new Linter({ configType: "flat" });
const config = [
  {
    plugins: { murvela: { rules: { "no-bare-rejection": noBareRejection } } },
    rules: { "murvela/no-bare-rejection": "error" as const },
  },
];
const refusals = (code: string) => linter.verify(code, config).map((message) => message.ruleId);

it.each([
  ["an empty arrow", "p.catch(() => {});"],
  ["an arrow giving undefined", "p.catch(() => undefined);"],
  ["an empty function", "p.catch(function () {});"],
  ["the second handler of then", "p.then(done, () => {});"],
  ["a private helper", "const ignore = () => {};\np.catch(ignore);"],
  ["a private helper declared as a function", "function ignore() {}\np.then(undefined, ignore);"],
  ["a helper of an outer scope", "const ignore = () => {};\nfunction f() { p.catch(ignore); }"],
  ["an empty arrow that names the error", "p.catch((e) => {});"],
  ["an empty function that names the error", "p.then(done, function (error) {});"],
  ["an arrow giving void 0", "p.catch(() => void 0);"],
  ["a block that only returns", "p.catch((e) => { return; });"],
  ["a block that returns undefined", "p.catch(() => { return undefined; });"],
  ["an imported no-op", 'import { noop } from "lodash";\np.catch(noop);'],
  ["an imported default", 'import noop from "noop";\np.catch(noop);'],
  [
    "the reasons' own helper without its reason",
    'import { ignoreFailure } from "./failures.ts";\np.catch(ignoreFailure);',
  ],
])("refuses a reasonless drop: %s", (_name, code) => {
  expect(refusals(code)).toEqual(["murvela/no-bare-rejection"]);
});

it.each([
  ["a reason", 'p.catch(ignoreFailure("the window manager decides"));'],
  ["a word inside", "p.catch(() => {\n  // the next tick tries again\n});"],
  ["a handler that acts", "p.catch(() => sound.stop());"],
  ["a fallback value", "p.catch(() => null);"],
  ["a helper that acts", "const warn = () => console.warn('x');\np.catch(warn);"],
  ["a name bound more than once", "let ignore = () => {};\nignore = report;\np.catch(ignore);"],
  ["a first handler of then", "p.then(() => {});"],
  ["a handler that uses the error", "p.catch((e) => void report(e));"],
  ["a block that returns a value", "p.catch(() => { return fallback; });"],
  [
    "an imported helper given its reason",
    'import { ignoreFailure } from "./failures.ts";\np.catch(ignoreFailure("why"));',
  ],
])("accepts: %s", (_name, code) => {
  expect(refusals(code)).toEqual([]);
});
