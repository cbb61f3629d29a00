// Adds up the results that ctest (JUnit), vitest (JSON) and eslint (JSON, one result per file) wrote, and prints
// the closing line.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const dir = process.argv[2];
let passed = 0;
let failed = 0;
let skipped = 0;

for (const file of readdirSync(dir)) {
  const text = readFileSync(join(dir, file), "utf8");
  if (file.startsWith("eslint-") && file.endsWith(".json")) {
    for (const result of JSON.parse(text)) {
      if (result.errorCount === 0) {
        passed += 1;
        continue;
      }
      failed += 1;
      for (const m of result.messages.filter((m) => m.severity === 2))
        console.log(`eslint: ${result.filePath}:${m.line}:${m.column} ${m.message} (${m.ruleId})`);
      if (result.messages.length === 0) console.log(`eslint: ${result.filePath}`);
    }
  } else if (file.endsWith(".json")) {
    const report = JSON.parse(text);
    passed += report.numPassedTests;
    failed += report.numFailedTests + (report.numRuntimeErrors ?? 0);
    skipped += report.numPendingTests + report.numTodoTests;
    // A file that failed outside its tests (loading, a hook) counts as one failure of its own.
    failed += report.testResults.filter(
      (r) => r.status === "failed" && !r.assertionResults.some((a) => a.status === "failed"),
    ).length;
  } else if (file.endsWith(".xml")) {
    const suite = text.match(/<testsuite\b[^>]*>/)?.[0] ?? "";
    const attr = (name) => Number(suite.match(new RegExp(`\\b${name}="(\\d+)"`))?.[1] ?? 0);
    const total = attr("tests");
    const bad = attr("failures") + attr("errors");
    const skip = attr("skipped");
    passed += total - bad - skip;
    failed += bad;
    skipped += skip;
  }
}

const line = `${passed} passed, ${failed} failed` + (skipped > 0 ? `, ${skipped} skipped` : "");
console.log(line);
process.exit(failed > 0 || passed === 0 ? 1 : 0);
