// Driving the real interface from inside the host's windows: there is no automation protocol
// for the host's web view, so a script of the test's own runs in each window before the
// interface's scripts, carries out the steps given for that window's label and reports what it
// saw to the test's loopback server.

// Helpers the steps use inside a window. Serialised into the page, so it refers to nothing
// outside itself.
export function pageHelpers(config) {
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const self = {
    config,
    sleep,
    async until(find, what, ms = 120000) {
      const deadline = Date.now() + ms;
      for (;;) {
        const found = await find();
        if (found) return found;
        if (Date.now() > deadline)
          throw new Error(`timed out waiting for ${what}`);
        await sleep(100);
      }
    },
    report: (name, data) =>
      fetch(`${config.report}/report/${name}`, {
        method: "POST",
        body: JSON.stringify(data ?? null),
      }),
    // The next instruction from the test: "name" or "name:argument"; resolves with the argument.
    async command(name) {
      for (;;) {
        const text = await (await fetch(`${config.report}/command`)).text();
        if (text === name || text.startsWith(`${name}:`))
          return text.slice(name.length + 1);
        await sleep(100);
      }
    },
    async host(command, args) {
      try {
        return {
          ok: true,
          value: await window.__PELORIN_HOST__.invoke(command, args),
        };
      } catch (error) {
        return { ok: false, code: error.code, message: error.message };
      }
    },
    // A button or menu item by its visible text, when enabled.
    button(name, root = document) {
      return [...root.querySelectorAll("button, [role^=menuitem]")].find(
        (b) =>
          !b.disabled &&
          (b.textContent.trim() === name ||
            b.getAttribute("aria-label") === name),
      );
    },
    type(input, value) {
      Object.getOwnPropertyDescriptor(
        HTMLInputElement.prototype,
        "value",
      ).set.call(input, value);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    },
    key(key) {
      document.body.dispatchEvent(
        new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }),
      );
    },
    async signIn() {
      const email = await self.until(
        () => document.querySelector("input[type=email]"),
        "the sign-in form",
      );
      self.type(email, config.email);
      self.type(
        document.querySelector("input[type=password]"),
        config.password,
      );
      document.querySelector("form button[type=submit]").click();
      await self.until(() => !location.hash.includes("/login"), "signing in");
      location.hash = "#/bulletin";
      await self.until(
        () =>
          document.querySelector(
            ".deck-preview__slide .slide-frame[data-slide-path]",
          ),
        "the preview",
      );
    },
    // The Present menu with its display list. The list is read from the host each time the menu
    // opens: wait for it when displays are expected, else give it a generous moment.
    async presentMenu(expectDisplays) {
      self.button("Present").click();
      const menu = await self.until(
        () => document.querySelector(".slideshow-launcher__menu"),
        "the Present menu",
      );
      if (expectDisplays)
        await self.until(
          () => menu.querySelector("[role=menuitemradio]"),
          "the display list",
          20000,
        );
      else await sleep(5000);
      return {
        menu,
        heading:
          menu.querySelector(".slideshow-launcher__heading")?.textContent ??
          null,
        displays: [...menu.querySelectorAll("[role=menuitemradio]")].map(
          (b) => ({
            text: b.textContent.trim(),
            checked: b.getAttribute("aria-checked") === "true",
          }),
        ),
      };
    },
    // Session records in local storage and deck entries in the indexed database.
    leftovers() {
      const records = Object.keys(localStorage).filter((k) =>
        k.startsWith("bulletin-slideshow:"),
      );
      return new Promise((done) => {
        const open = indexedDB.open("pelorin-slideshow", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("pptx");
        open.onsuccess = () => {
          const count = open.result
            .transaction("pptx")
            .objectStore("pptx")
            .count();
          count.onsuccess = () => {
            open.result.close();
            done({ records, decks: count.result });
          };
        };
      });
    },
  };
  return self;
}

// The head script of the interface copy: English, the chosen download folder, then the steps of
// the window's label once the page has loaded. A failing step reports "failed". `prelude` runs
// first in every window (a benchmark's recorder).
export function interfaceScript(config, steps, prelude = "") {
  const table = Object.entries(steps)
    .map(([label, step]) => `${JSON.stringify(label)}: ${step}`)
    .join(",\n");
  return `${prelude}
localStorage.setItem("locale", "en");
${config.downloadDir ? `localStorage.setItem("pelorin-download-dir", ${JSON.stringify(config.downloadDir)});` : ""}
addEventListener("load", () => {
  const page = (${pageHelpers})(${JSON.stringify(config)});
  const steps = {${table}};
  const label = window.__PELORIN_HOST__ && window.__PELORIN_HOST__.label;
  if (steps[label]) steps[label](page).catch((error) =>
    page.report("failed", { label, message: \`\${error}\n\${error && error.stack}\` }));
});`;
}
