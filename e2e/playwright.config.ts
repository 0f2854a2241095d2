import { defineConfig } from "@playwright/test";

// Debian's Chromium, headless, with a fresh profile per run; the flags keep it from reaching
// for the network, which this machine does not have.
export default defineConfig({
  testDir: "tests",
  timeout: 60_000,
  expect: { timeout: 10_000 },
  fullyParallel: false,
  workers: 2,
  // One more try on a busy two-core machine; a scenario that needed it is listed as flaky.
  retries: 1,
  // The JSON report lets scripts/test end a run with why each failed scenario stopped.
  reporter: [["list"], ["json", { outputFile: "test-results/report.json" }]],
  outputDir: "test-results",
  // References are drawn by our own pinned Chromium, so one file per slide serves every run.
  snapshotPathTemplate:
    "{snapshotDir}/{testFileDir}/slide-snapshots/{arg}{ext}",
  use: {
    browserName: "chromium",
    headless: true,
    viewport: { width: 1280, height: 840 },
    locale: "zh-CN",
    trace: "retain-on-failure",
    // A step that can never happen fails on its own line instead of at the scenario's time limit.
    actionTimeout: 60_000,
    launchOptions: {
      executablePath: process.env.PELORIN_CHROMIUM ?? "/usr/bin/chromium",
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-dev-shm-usage",
      ],
    },
  },
});
