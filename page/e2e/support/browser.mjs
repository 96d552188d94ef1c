// Debian's Chromium driven by playwright-core; never a downloaded browser.
import { chromium } from "playwright-core";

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
