// Reads Playwright's JSON report of the browser suite and prints, on every run:
// - one short block per failed try (where it stopped and the first lines of the error), so the
//   last lines of a CI log say why, not only which;
// - the scenarios that passed only on a retry (a green run must not hide a flake);
// - the scenarios that were skipped. A scenario skips only when something it needs is missing
//   (the service not built, a page it needs not served), which is a broken run, not a pass: the
//   exit status is 1 when any was skipped.
import { readFileSync } from "node:fs";

const report = JSON.parse(readFileSync(process.argv[2], "utf8"));
const strip = (s) => s.replace(/\u001b\[[0-9;]*m/g, "");

function* scenarios(suite) {
  for (const scenario of suite.specs ?? []) yield scenario;
  for (const child of suite.suites ?? []) yield* scenarios(child);
}

const skipped = [];
const retried = [];
for (const suite of report.suites ?? []) {
  for (const scenario of scenarios(suite)) {
    const where = `${scenario.file}:${scenario.line} ${scenario.title}`;
    for (const test of scenario.tests) {
      if (test.status === "skipped") {
        const reason = test.annotations?.find((a) => a.type === "skip")?.description;
        skipped.push(reason ? `${where} (${reason})` : where);
      }
      if (test.status === "flaky") retried.push(where);
      for (const result of test.results) {
        if (result.status === "passed" || result.status === "skipped") continue;
        const error = result.errors?.[0] ?? result.error ?? {};
        const at = error.location
          ? `${error.location.file.replace(/.*\/e2e\//, "")}:${error.location.line}`
          : "?";
        const lines = strip(error.message ?? result.status)
          .split("\n")
          .filter((l) => l.trim());
        console.log(`${where} [try ${result.retry + 1}: ${result.status} at ${at}]`);
        for (const line of lines.slice(0, 4)) console.log(`    ${line.slice(0, 200)}`);
      }
    }
  }
}

console.log(`passed only on a retry: ${retried.length ? "" : "none"}`);
for (const line of retried) console.log(`    ${line}`);
console.log(`skipped: ${skipped.length ? "" : "none"}`);
for (const line of skipped) console.log(`    ${line}`);
process.exit(skipped.length ? 1 : 0);
