// A source tree's imports between its own files, read off the text, and the circles among them. Type-only imports
// count: a circle of types still ties the files' meanings to one another.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";

const SKIPPED = new Set(["node_modules", "dist", "public", "build"]);

function sourcesUnder(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return SKIPPED.has(entry.name) ? [] : sourcesUnder(path);
    return /\.tsx?$/.test(entry.name) && !/\.(test|d)\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/** Every source file under `root` (tests left out) and the files of the tree it imports, as paths from `root`. */
export function importGraph(root: string): Map<string, string[]> {
  const files = sourcesUnder(root);
  const known = new Set(files);
  const resolveImport = (from: string, specifier: string): string | undefined => {
    const path = resolve(dirname(from), specifier);
    return [path, path.replace(/\.js$/, ".ts"), `${path}.ts`, `${path}.tsx`, join(path, "index.ts")].find(
      (p) => known.has(p),
    );
  };
  const name = (path: string) => relative(root, path).split(sep).join("/");
  const graph = new Map<string, string[]>();
  for (const file of files) {
    const text = readFileSync(file, "utf8");
    const specifiers = [...text.matchAll(/(?:from|import)\s*\(?\s*"(\.[^"]+)"/g)].map((m) => m[1]!);
    const targets = specifiers.flatMap((specifier) => resolveImport(file, specifier) ?? []);
    graph.set(name(file), [...new Set(targets.map(name))]);
  }
  return graph;
}

/** The files of each import circle, each circle sorted; none for a tree whose imports all run one way. */
export function importCircles(graph: ReadonlyMap<string, readonly string[]>): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];
  const visit = (file: string) => {
    index.set(file, index.size);
    low.set(file, index.get(file)!);
    stack.push(file);
    onStack.add(file);
    for (const target of graph.get(file) ?? []) {
      if (!index.has(target)) {
        visit(target);
        low.set(file, Math.min(low.get(file)!, low.get(target)!));
      } else if (onStack.has(target)) low.set(file, Math.min(low.get(file)!, index.get(target)!));
    }
    if (low.get(file) !== index.get(file)) return;
    const circle: string[] = [];
    let top: string;
    do {
      top = stack.pop()!;
      onStack.delete(top);
      circle.push(top);
    } while (top !== file);
    if (circle.length > 1) circles.push(circle.sort());
  };
  for (const file of graph.keys()) if (!index.has(file)) visit(file);
  return circles;
}
