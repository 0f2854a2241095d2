// Vite transforms the TypeScript sources on the fly, so nothing is built for the bench.
import { createServer } from "vite";
import { chromium } from "playwright-core";
import { existsSync } from "node:fs";
import { loadavg } from "node:os";

const root = new URL("../..", import.meta.url).pathname;
const server = await createServer({
  root,
  configFile: false,
  logLevel: "error",
  server: { middlewareMode: true, hmr: false },
  optimizeDeps: { noDiscovery: true, include: [] },
});

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`load average ${loadavg()[0].toFixed(1)}`);

try {
  const workload = await server.ssrLoadModule("/bench/bulletin/workload.ts");
  const f = workload.measure();
  console.log(
    `record with 30 announcements and 80 custom sections (${f.sections} tree entries): ` +
      `normalisation on load ${f.normaliseUs.toFixed(1)} µs per call; section tree ${f.treeUs.toFixed(1)} µs per call`,
  );

  const { startService } = await server.ssrLoadModule(
    "/e2e/support/service.ts",
  );
  if (!existsSync(`${root}ui/dist/index.html`)) {
    console.log(
      "edit to another screen: skipped (ui/dist missing; run make build)",
    );
  } else {
    await editToOtherScreen(startService);
  }
} finally {
  await server.close();
}

async function editToOtherScreen(startService) {
  const service = await startService();
  if (!service.real) {
    console.log(
      "edit to another screen: skipped (service binary missing; run make build)",
    );
    await service.stop();
    return;
  }
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  });
  try {
    const email = "bench@ellenvale.test";
    const password = "correct horse 42";
    const post = (path, body, token) =>
      fetch(`${service.baseURL}${path}`, {
        method: "POST",
        headers: {
          "Content-Type": "application/json",
          ...(token ? { Authorization: `Bearer ${token}` } : {}),
        },
        body: JSON.stringify(body),
      }).then((r) => r.json());
    const { token } = await post("/v1/auth/register", {
      email,
      password,
      firstName: "Bench",
    });
    const now = new Date();
    const sunday = new Date(
      now.getFullYear(),
      now.getMonth(),
      now.getDate() + ((7 - now.getDay()) % 7),
    );
    const pad = (n) => String(n).padStart(2, "0");
    await post(
      "/v1/bulletins",
      {
        serviceDate: `${sunday.getFullYear()}-${pad(sunday.getMonth() + 1)}-${pad(sunday.getDate())}`,
      },
      token,
    );

    const open = async () => {
      const context = await browser.newContext({
        baseURL: service.baseURL,
        viewport: { width: 1400, height: 900 },
      });
      await context.addInitScript(() => localStorage.setItem("locale", "en"));
      const page = await context.newPage();
      await page.goto("/#/login");
      await page.getByLabel("Email").fill(email);
      await page.getByLabel("Password", { exact: true }).fill(password);
      await page
        .locator("form")
        .getByRole("button", { name: "Sign in", exact: true })
        .click();
      await page.getByTestId("cover-time").waitFor();
      return page;
    };
    const [a, b] = [await open(), await open()];
    const times = [];
    for (let i = 0; i < 7; i++) {
      const value = `0${i + 1}:${pad(5 * i)}`;
      const start = Date.now();
      await a.getByTestId("cover-time").fill(value);
      await b.waitForFunction(
        (v) =>
          document.querySelector('[data-testid="cover-time"]')?.value === v,
        value,
        {
          polling: 10,
          timeout: 15_000,
        },
      );
      times.push(Date.now() - start);
    }
    const m = median(times);
    console.log(
      `edit to another screen through the live stream: ${m} ms median of ${times.length} ` +
        `(${m - 1800} ms beyond the 1800 ms save delay; runs ${times.join(", ")} ms)`,
    );
  } finally {
    await browser.close();
    await service.stop();
  }
}
