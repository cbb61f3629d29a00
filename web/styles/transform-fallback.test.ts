import postcss from "postcss";
import { describe, expect, it } from "vitest";
import { transformFallback } from "./transform-fallback.ts";

const run = (css: string) => postcss([transformFallback()]).process(css, { from: undefined }).css;

/** The declarations of the fallback that follows a rule, as "prop: value" lines. */
function fallbackOf(css: string, selector: string): string[] {
  const root = postcss.parse(run(css));
  const found: string[] = [];
  root.walkAtRules("supports", (at) => {
    at.walkRules((rule) => {
      if (rule.selector === selector)
        rule.walkDecls((d) => void found.push(`${d.prop}: ${d.value}${d.important ? " !important" : ""}`));
    });
  });
  return found;
}

const composed =
  "transform: var(--tw-fb-translate, ) var(--tw-fb-rotate, ) var(--tw-fb-scale, ) var(--tw-fb-transform, )";

describe("transform fallback for engines without the individual transform properties", () => {
  it.each([
    [".a{translate:var(--x) var(--y)}", ["--tw-fb-translate: translate(var(--x),var(--y))"]],
    [".a{translate:1px 2px 3px}", ["--tw-fb-translate: translate3d(1px,2px,3px)"]],
    [".a{translate:calc(50% * -1) 0}", ["--tw-fb-translate: translate(calc(50% * -1),0)"]],
    [".a{translate:none}", ["--tw-fb-translate: translate(0)"]],
    [".a{rotate:180deg}", ["--tw-fb-rotate: rotate(180deg)"]],
    [".a{rotate:x 45deg}", ["--tw-fb-rotate: rotateX(45deg)"]],
    [".a{rotate:1 0 0 45deg}", ["--tw-fb-rotate: rotate3d(1,0,0,45deg)"]],
    // percentages are factors to the scale property, and scale() takes numbers
    [
      ".a{--tw-scale-x:110%;--tw-scale-y:calc(50% * -1);scale:var(--tw-scale-x) var(--tw-scale-y)}",
      [
        "--tw-scale-x: 1.1",
        "--tw-scale-y: calc(0.5 * -1)",
        "--tw-fb-scale: scale(var(--tw-scale-x),var(--tw-scale-y))",
      ],
    ],
    [".a{scale:150%}", ["--tw-fb-scale: scale(1.5)"]],
    [".a{scale:none}", ["--tw-fb-scale: scale(1)"]],
    // a rule's own transform comes after the parts, and `none` adds nothing
    [".a{transform:translate(-50%,-100%)}", ["--tw-fb-transform: translate(-50%,-100%)"]],
    [".a{transform:none}", ["--tw-fb-transform: initial"]],
    [".a{translate:1px 2px!important}", ["--tw-fb-translate: translate(1px,2px) !important"]],
  ])("%s", (css, parts) => {
    const important = css.includes("!important") ? " !important" : "";
    expect(fallbackOf(css, ".a")).toEqual([...parts, composed + important]);
  });

  it("puts each fallback right after its rule, in the same layer and media, for engines without `translate` only", () => {
    const out = run("@layer utilities{@media (hover:hover){.b:hover{scale:110% 110%}}.c{color:red}}");
    expect(out.replace(/\s+/g, "")).toContain(
      "@media(hover:hover){.b:hover{scale:110%110%}@supportsnot(translate:0){.b:hover{--tw-fb-scale:scale(1.1,1.1);",
    );
    expect(out.indexOf("@supports")).toBeLessThan(out.indexOf(".c{"));
    // the parts are not inherited, so a parent's never reach its children
    expect(out).toMatch(/@property --tw-fb-translate\s*\{\s*syntax:\s*"\*";\s*inherits:\s*false/);
  });

  it("leaves keyframes and sheets that move nothing alone", () => {
    const frames = "@keyframes k{to{transform:rotate(1turn)}}.d{color:red}";
    expect(run(frames)).toBe(frames);
  });
});
