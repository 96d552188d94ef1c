// Everything one browser run needs: the demo station, the built page behind vite preview,
// and Chromium; `close` stops all of it, whatever started.
import { rmSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser } from "./browser.mjs";
import { startDemoStation } from "./demo-station.mjs";
import { mp3RangeIsBroken, stripMp3Range } from "./mp3-range-check.mjs";
import { buildPage, startPreview, writeProfile } from "./page-server.mjs";
import { buildDir, containedEnv, freshRunDir } from "./paths.mjs";
import { freePort } from "./wait.mjs";

export async function startStack(name) {
  const runDir = freshRunDir(name);
  const env = containedEnv(runDir);
  const closers = [];
  const close = async () => {
    for (const closer of closers.reverse()) await closer().catch(() => {});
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
    const browserProfileDir = join(runDir, "chromium-profile");
    const browser = await launchBrowser({ profileDir: browserProfileDir, env });
    closers.push(() => browser.close());
    if (await mp3RangeIsBroken({ origin: station.origin, buildDir })) {
      console.warn("demo station answers MP3 range requests with a bare 206; stripping Range");
      await stripMp3Range(browser);
    }
    return { station, preview, browser, browserProfileDir, close };
  } catch (failure) {
    await close();
    throw failure;
  }
}
