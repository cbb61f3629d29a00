import postcss, {
  type AtRule,
  type Declaration,
  type Node,
  type Plugin as PostcssPlugin,
  type Root,
  type Rule,
} from "postcss";
import type { Plugin } from "vite";

// The desktop engine (Chromium 102) has no `translate`, `scale` or `rotate` properties, which Tailwind's utilities
// write. Where they are missing, every rule that sets them, or `transform`, is repeated right after itself (same
// layer, same media, same order) with one `transform` that composes them the way the properties apply: translate,
// rotate, scale, then the rule's own transform. Each part travels in a variable of its own, so classes from
// different rules on one element still add up.

export const kNoIndividualTransforms = "not (translate: 0)";

const kPart = { translate: "--tw-fb-translate", rotate: "--tw-fb-rotate", scale: "--tw-fb-scale" } as const;
const kOwn = "--tw-fb-transform";
// The space in each empty fallback matters: the older engine drops the whole value for `var(--registered,)`.
const kComposed = `var(${kPart.translate}, ) var(${kPart.rotate}, ) var(${kPart.scale}, ) var(${kOwn}, )`;

/** A value's top-level words: spaces inside parentheses do not split. */
function words(value: string): string[] {
  const out: string[] = [];
  let depth = 0;
  let word = "";
  for (const ch of value.trim()) {
    if (ch === "(") depth++;
    else if (ch === ")") depth--;
    if (/\s/.test(ch) && depth === 0) {
      if (word) out.push(word);
      word = "";
    } else word += ch;
  }
  if (word) out.push(word);
  return out;
}

// Percentages in a scale are factors: 110% is 1.1. scale() in the older engine takes numbers only.
const asFactor = (value: string) =>
  value.replace(/(-?\d*\.?\d+)%/g, (_, n: string) => String(Number((Number(n) / 100).toPrecision(6))));

function asFunction(prop: keyof typeof kPart, value: string): string {
  const v = words(value);
  if (v.length === 1 && v[0] === "none")
    return { translate: "translate(0)", rotate: "rotate(0)", scale: "scale(1)" }[prop];
  switch (prop) {
    case "translate":
      return v.length === 3 ? `translate3d(${v.join(",")})` : `translate(${v.join(",")})`;
    case "scale": {
      const f = v.map(asFactor);
      return f.length === 3 ? `scale3d(${f.join(",")})` : `scale(${f.join(",")})`;
    }
    case "rotate": {
      if (v.length === 1) return `rotate(${v[0]})`;
      if (v.length === 2) return `rotate${v[0].toUpperCase()}(${v[1]})`;
      return `rotate3d(${v.join(",")})`;
    }
  }
}

function inKeyframes(rule: Rule): boolean {
  for (let p: Node | undefined = rule.parent as Node | undefined; p; p = p.parent as Node | undefined)
    if (p.type === "atrule" && /keyframes$/i.test((p as AtRule).name)) return true;
  return false;
}

function fallbackFor(rule: Rule): Rule | null {
  const decls = rule.nodes.filter((n): n is Declaration => n.type === "decl");
  const moved = decls.filter((d) => d.prop in kPart || d.prop === "transform");
  if (moved.length === 0) return null;
  const copy = rule.clone({ nodes: [] });
  // A scale's own variables hold percentages that only the `scale` property reads as factors.
  for (const d of decls)
    if (/^--tw-scale-[xyz]$/.test(d.prop))
      copy.append({ prop: d.prop, value: asFactor(d.value), important: d.important });
  for (const d of moved) {
    const value =
      d.prop === "transform"
        ? d.value.trim() === "none"
          ? "initial" // no value, so the empty fallback
          : d.value
        : asFunction(d.prop as keyof typeof kPart, d.value);
    copy.append({
      prop: d.prop === "transform" ? kOwn : kPart[d.prop as keyof typeof kPart],
      value,
      important: d.important,
    });
  }
  copy.append({ prop: "transform", value: kComposed, important: moved.some((d) => d.important) });
  return copy;
}

/** The PostCSS step: a fallback after each rule that moves an element through these properties. */
export function transformFallback(): PostcssPlugin {
  return {
    postcssPlugin: "murvela-transform-fallback",
    OnceExit(root: Root) {
      const rules: Rule[] = [];
      root.walkRules((rule) => {
        if (!inKeyframes(rule)) rules.push(rule);
      });
      let added = false;
      for (const rule of rules) {
        const copy = fallbackFor(rule);
        if (!copy) continue;
        rule.after(postcss.atRule({ name: "supports", params: kNoIndividualTransforms, nodes: [copy] }));
        added = true;
      }
      if (!added) return;
      // Not inherited, so a parent's parts never reach its children.
      for (const name of [...Object.values(kPart), kOwn])
        root.append(
          postcss
            .atRule({ name: "property", params: name, nodes: [] })
            .append({ prop: "syntax", value: '"*"' }, { prop: "inherits", value: "false" }),
        );
    },
  };
}

/** The same step in the front end's build, on each style sheet once it is compiled. */
export function transformFallbackPlugin(): Plugin {
  const processor = postcss([transformFallback()]);
  return {
    name: "murvela-transform-fallback",
    transform: {
      filter: { id: /\.css(?:\?.*)?$/ },
      async handler(code, id) {
        if (!/\.css(?:\?.*)?$/.test(id) || !/\b(translate|scale|rotate)\s*:/.test(code)) return null;
        const result = await processor.process(code, { from: id.split("?")[0], map: false });
        return { code: result.css, map: null };
      },
    },
  };
}
