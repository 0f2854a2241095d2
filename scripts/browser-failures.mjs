// Prints one short block per failed browser scenario from Playwright's JSON report: where it
// stopped and the first lines of the error, so the last lines of a CI log say why, not only which.
import { readFileSync } from "node:fs";

const report = JSON.parse(readFileSync(process.argv[2], "utf8"));
const strip = (s) => s.replace(/\u001b\[[0-9;]*m/g, "");

function* scenarios(suite) {
  for (const scenario of suite.specs ?? []) yield scenario;
  for (const child of suite.suites ?? []) yield* scenarios(child);
}

for (const suite of report.suites ?? []) {
  for (const scenario of scenarios(suite)) {
    for (const test of scenario.tests) {
      for (const result of test.results) {
        if (result.status === "passed" || result.status === "skipped") continue;
        const error = result.errors?.[0] ?? result.error ?? {};
        const at = error.location
          ? `${error.location.file.replace(/.*\/e2e\//, "")}:${error.location.line}`
          : "?";
        const lines = strip(error.message ?? result.status)
          .split("\n")
          .filter((l) => l.trim());
        console.log(
          `${scenario.file}:${scenario.line} ${scenario.title} [try ${result.retry + 1}: ${result.status} at ${at}]`,
        );
        for (const line of lines.slice(0, 4))
          console.log(`    ${line.slice(0, 200)}`);
      }
    }
  }
}
