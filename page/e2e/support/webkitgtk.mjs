// WebKitGTK, the engine the player runs its page in: its MiniBrowser driven through
// WebKitWebDriver (Debian's webkit2gtk-driver) with selenium-webdriver, set up as the player
// sets up its own web view: media may start without a gesture, and the station's leaf
// certificate is trusted for its host and nothing else is.
import { existsSync } from "node:fs";
import { Builder } from "selenium-webdriver";
import { EnginePage, FIND_ELEMENTS } from "./engine.mjs";
import { startGroup, stopGroup } from "./processes.mjs";
import { freePort, waitFor, within } from "./wait.mjs";

export const WEBKIT_DRIVER = process.env.VLM_WEBKIT_DRIVER ?? "/usr/bin/WebKitWebDriver";
export const MINIBROWSER =
  process.env.VLM_MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

const fail = (message) => new Error(`WebKitGTK: ${message}`);

/**
 * Starts WebKitWebDriver on a free port and one MiniBrowser session through it. `trust` is
 * { host, certificateFile }: the certificate the page may accept for that host.
 */
export async function launchWebKitGTK({ env, trust }) {
  if (!env.DISPLAY) {
    throw fail("no DISPLAY; run the browser tests inside tests/session/system-session.sh");
  }
  for (const needed of [WEBKIT_DRIVER, MINIBROWSER]) {
    if (!existsSync(needed)) throw fail(`missing ${needed}; install webkit2gtk-driver`);
  }
  const port = await freePort();
  const server = startGroup(WEBKIT_DRIVER, [`--port=${port}`], { env });
  const origin = `http://127.0.0.1:${port}`;
  let driver;
  try {
    await waitFor(
      async () => {
        if (server.child.exitCode !== null) throw fail("WebKitWebDriver exited");
        try {
          const status = await fetch(`${origin}/status`, { signal: AbortSignal.timeout(1000) });
          return status.ok && (await status.json()).value?.ready;
        } catch {
          return false;
        }
      },
      { limitMs: 20000, what: "WebKitGTK: WebKitWebDriver to listen" },
    );
    const capabilities = {
      browserName: "MiniBrowser",
      // Only the station's own certificate is trusted, as in the player; no blanket pass.
      acceptInsecureCerts: false,
      "webkitgtk:browserOptions": {
        binary: MINIBROWSER,
        args: ["--automation", "--autoplay-policy=allow"],
        certificates: [trust],
      },
    };
    driver = await within(
      new Builder().usingServer(origin).withCapabilities(capabilities).build(),
      60000,
      "WebKitGTK: a MiniBrowser session through WebKitWebDriver",
    );
    await driver.manage().setTimeouts({ script: 30000, pageLoad: 30000 });
  } catch (failure) {
    await stopGroup(server.child);
    const message = failure.message.startsWith("WebKitGTK")
      ? failure.message
      : fail(failure.message).message;
    throw new Error(`${message}; driver output: ${server.output().slice(-2000)}`);
  }
  return new WebKitBrowser(driver, () => stopGroup(server.child));
}

const findScript = (tail) => `return (${FIND_ELEMENTS})(arguments[0])${tail};`;

/** One MiniBrowser window: one page open at a time; scripts to run after every load. */
class WebKitBrowser {
  constructor(driver, stopServer) {
    this.driver = driver;
    this.stopServer = stopServer;
    this.afterLoad = [];
    this.pageOpen = false;
  }

  /** Runs `fn` in every page after it loaded (WebDriver has no scripts before load). */
  addScriptAfterLoad(fn) {
    this.afterLoad.push(fn);
  }

  async newPage() {
    if (this.pageOpen) throw fail("one page at a time; close the last one first");
    this.pageOpen = true;
    const driver = this.driver;
    const evaluate = (fn, arg) =>
      driver.executeScript(
        `return (${fn}).apply(null, arguments);`,
        ...(arg === undefined ? [] : [arg]),
      );
    const loaded = async () => {
      for (const fn of this.afterLoad) await evaluate(fn);
    };
    return new EnginePage({
      label: "WebKitGTK",
      count: (query) => driver.executeScript(findScript(".length"), query),
      texts: (query) => driver.executeScript(findScript(".map((e) => e.textContent)"), query),
      attribute: (query, name) =>
        driver.executeScript(findScript("[0]?.getAttribute(arguments[1]) ?? null"), query, name),
      async click(query) {
        const element = await driver.executeScript(findScript("[0] ?? null"), query);
        if (!element) return false;
        await element.click();
        return true;
      },
      goto: async (url) => {
        await driver.get(url);
        await loaded();
      },
      reload: async () => {
        await driver.navigate().refresh();
        await loaded();
      },
      evaluate,
      close: async () => {
        this.pageOpen = false;
        await driver.get("about:blank");
      },
    });
  }

  async close() {
    await this.driver.quit().catch(() => {});
    await this.stopServer();
  }
}
