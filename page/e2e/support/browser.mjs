// Debian's Chromium driven by playwright-core; never a downloaded browser.
import { chromium } from "playwright-core";
import { EnginePage, FIND_ELEMENTS } from "./engine.mjs";

export const CHROMIUM = process.env.VLM_CHROMIUM ?? "/usr/bin/chromium";

// WebKitGTK answers "" for HLS types and plays the stream through hls.js; this query makes
// Chromium behave the same way on a page that asks for it.
const NATIVE_HLS_SWITCH = () => {
  if (!new URLSearchParams(location.search).has("native-hls-off")) return;
  const original = HTMLMediaElement.prototype.canPlayType;
  HTMLMediaElement.prototype.canPlayType = function canPlayType(type) {
    return /mpegurl/i.test(type) ? "" : original.call(this, type);
  };
};

export async function launchBrowser({ profileDir, env }) {
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM,
    headless: true,
    env,
    timeout: 30000,
    ignoreHTTPSErrors: true, // the demo CA is not in Chromium's store
    args: [
      "--autoplay-policy=no-user-gesture-required",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--no-first-run",
      "--disable-sync",
    ],
  });
  await context.addInitScript(NATIVE_HLS_SWITCH);
  return context;
}

const findExpression = (query, tail) => `(${FIND_ELEMENTS})(${JSON.stringify(query)})${tail}`;

/** A new page of `context` behind the interface the tests share with WebKitGTK. */
export async function openChromiumPage(context) {
  const page = await context.newPage();
  return new EnginePage({
    label: "Chromium",
    count: (query) => page.evaluate(findExpression(query, ".length")),
    texts: (query) => page.evaluate(findExpression(query, ".map((e) => e.textContent)")),
    attribute: (query, name) =>
      page.evaluate(findExpression(query, `[0]?.getAttribute(${JSON.stringify(name)}) ?? null`)),
    async click(query) {
      const element = (await page.evaluateHandle(findExpression(query, "[0] ?? null"))).asElement();
      if (!element) return false;
      await element.click({ timeout: 10000 });
      return true;
    },
    goto: (url) => page.goto(url, { timeout: 15000 }),
    reload: () => page.reload({ timeout: 15000 }),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    close: () => page.close(),
  });
}
