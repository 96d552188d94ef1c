// Everything one browser run needs: the demo station, the built page behind vite preview,
// and the browser engine under test (Chromium unless told otherwise); `close` stops all of
// it, whatever started. `useStack` gives a test file that stack with its hooks.
import { rmSync } from "node:fs";
import { join } from "node:path";
import { after, afterEach, before } from "node:test";
import { launchBrowser, openChromiumPage } from "./browser.mjs";
import { startDemoStation } from "./demo-station.mjs";
import { engineUnderTest } from "./engine.mjs";
import { mp3RangeIsBroken, stripMp3Range } from "./mp3-range-check.mjs";
import { buildPage, startPreview, writeProfile } from "./page-server.mjs";
import { buildDir, containedEnv, freshRunDir } from "./paths.mjs";
import { freePort } from "./wait.mjs";
import { launchWebKitGTK } from "./webkitgtk.mjs";

/**
 * `engine` is "chromium" or "webkitgtk". For Chromium `browser` is the playwright context
 * (the benches drive it directly); for either, `newPage()` answers the shared page interface
 * and `addPageScript(fn)` runs `fn` in every page the test opens: Chromium before the page's
 * own scripts, WebKitGTK (WebDriver has nothing earlier) right after the load.
 */
export async function startStack(name, { engine = engineUnderTest().name } = {}) {
  const runDir = freshRunDir(`${name}-${engine}`);
  const env = containedEnv(runDir);
  const closers = [];
  const close = async () => {
    for (const closer of closers.reverse()) await closer().catch(() => {});
    rmSync(env.TMPDIR, { recursive: true, force: true });
    if (!process.env.VLM_E2E_KEEP) rmSync(runDir, { recursive: true, force: true });
  };
  try {
    const stationPort = await freePort();
    const profile = writeProfile(runDir, stationPort);
    const outDir = await buildPage({ runDir, profile, env });
    const station = await startDemoStation({ buildDir, port: stationPort, runDir, env });
    closers.push(station.stop);
    const preview = await startPreview({ outDir, profile, env });
    closers.push(preview.stop);
    if (engine === "webkitgtk") {
      const trust = {
        host: "127.0.0.1",
        certificateFile: join(buildDir, "demo-tls", "server.pem"),
      };
      const browser = await launchWebKitGTK({ env, trust });
      closers.push(() => browser.close());
      return {
        engine,
        station,
        preview,
        newPage: () => browser.newPage(),
        addPageScript: async (fn) => browser.addScriptAfterLoad(fn),
        close,
      };
    }
    const browserProfileDir = join(runDir, "chromium-profile");
    const browser = await launchBrowser({ profileDir: browserProfileDir, env });
    closers.push(() => browser.close());
    if (await mp3RangeIsBroken({ origin: station.origin, buildDir })) {
      console.warn("demo station answers MP3 range requests with a bare 206; stripping Range");
      await stripMp3Range(browser);
    }
    return {
      engine,
      station,
      preview,
      browser,
      browserProfileDir,
      newPage: () => openChromiumPage(browser),
      addPageScript: (fn) => browser.addInitScript(fn),
      close,
    };
  } catch (failure) {
    await close();
    throw failure;
  }
}

const PAGE_TIMEOUT_MS = 15000;

/**
 * One stack for a test file, started before its first test and closed after its last. Call
 * it at the top of the file: the returned object takes the stack's fields once it runs, and
 * adds `openPage(path, options)`, which opens the page at `path` of the preview origin (on
 * the engine's shared page interface, or with `chromiumPage` a plain Chromium page) after
 * `prepare(page)`. After each test the pages it opened are closed, the station's routes are
 * reset and `afterEachTest(stack)` runs. `setup(stack)` runs once the stack stands; with
 * `skip` nothing starts.
 */
export function useStack(name, { engine, skip = false, setup, afterEachTest } = {}) {
  const pages = [];
  const stack = {
    async openPage(path = "/", { chromiumPage = false, prepare } = {}) {
      const page = await (chromiumPage ? stack.browser.newPage() : stack.newPage());
      pages.push(page);
      page.setDefaultTimeout(PAGE_TIMEOUT_MS);
      await prepare?.(page);
      await page.goto(`${stack.preview.origin}${path}`, { timeout: PAGE_TIMEOUT_MS });
      return page;
    },
  };
  let started = null;
  before(
    async () => {
      if (skip) return;
      started = await startStack(name, engine ? { engine } : undefined);
      Object.assign(stack, started);
      await setup?.(stack);
    },
    { timeout: 240000 },
  );
  after(async () => {
    await started?.close();
  });
  afterEach(async () => {
    for (const page of pages.splice(0)) await page.close().catch(() => {});
    if (!started) return;
    await started.station.reset();
    await afterEachTest?.(stack);
  });
  return stack;
}
