// Live stream and waveform figures in Debian's Chromium against the demo station:
//   node bench/page/live-stream-bench.mjs [runs]
// Needs the demo station built (VLM_BUILD_DIR, default the checkout's build/) and the page's npm
// dependencies. Prints medians; asserts nothing.
import { readFileSync, readdirSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { startStack } from "../../page/e2e/support/stack.mjs";
import { waitFor } from "../../page/e2e/support/wait.mjs";

const RUNS = Number(process.argv[2] ?? 5);
const PLAYLIST = "/hls/radio_velmora/live.m3u8";
const CPU_WINDOW_MS = Number(process.env.VLM_BENCH_CPU_WINDOW_MS ?? 20000);
const TICKS_PER_SECOND = 100;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => (value === null || Number.isNaN(value) ? "n/a" : `${value.toFixed(0)} ms`);

/** Marks, inside the player page, the press, the first `playing` and the first "LIVE" word. */
function installMarks() {
  const marks = { pressed: null, playing: null, live: null };
  window.benchMarks = marks;
  document.addEventListener("mousedown", () => (marks.pressed ??= performance.now()), true);
  document.addEventListener("playing", () => (marks.playing ??= performance.now()), true);
  new MutationObserver(() => {
    const word = document.querySelector(".live-pill")?.textContent ?? "";
    if (marks.playing !== null && marks.live === null && word.includes("LIVE")) {
      marks.live = performance.now();
    }
  }).observe(document.body, {
    subtree: true,
    childList: true,
    characterData: true,
  });
}

async function timeToLive(stack, query, limitMs) {
  const page = await stack.browser.newPage();
  try {
    await page.goto(`${stack.preview.origin}/${query}`);
    await page.evaluate(installMarks);
    await page.locator(".primary-control").first().click();
    const marks = await waitFor(
      () => page.evaluate(() => (window.benchMarks.live !== null ? window.benchMarks : null)),
      { limitMs, what: "LIVE after playing" },
    );
    return {
      toPlaying: marks.playing - marks.pressed,
      toLive: marks.live - marks.pressed,
    };
  } finally {
    await page.close();
  }
}

async function measurePath(stack, label, query, runs, limitMs) {
  const results = [];
  for (let run = 0; run < runs; run += 1) results.push(await timeToLive(stack, query, limitMs));
  console.log(
    `${label.padEnd(34)} press->playing ${ms(median(results.map((r) => r.toPlaying))).padStart(9)}` +
      `   press->LIVE ${ms(median(results.map((r) => r.toLive))).padStart(9)}   (${runs} runs)`,
  );
}

/** CPU seconds of every Chromium process of this run's profile, from /proc. */
function chromiumCpuTicks(profileMarker) {
  let renderer = 0;
  let total = 0;
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!cmdline.includes(profileMarker)) continue;
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const ticks = Number(fields[11]) + Number(fields[12]); // utime + stime
      total += ticks;
      if (cmdline.includes("--type=renderer")) renderer += ticks;
    } catch {
      // the process ended meanwhile
    }
  }
  return { renderer, total };
}

async function cpuShare(marker) {
  const before = chromiumCpuTicks(marker);
  await sleep(CPU_WINDOW_MS);
  const after = chromiumCpuTicks(marker);
  const share = (ticks) =>
    `${((ticks / TICKS_PER_SECOND / (CPU_WINDOW_MS / 1000)) * 100).toFixed(1)} %`;
  return `renderers ${share(after.renderer - before.renderer)}, all Chromium ${share(after.total - before.total)}`;
}

// Headless Chromium keeps every tab visible; the page is told it is hidden instead, which is
// what stops the waveform's frame loop (the browser's own painting goes on regardless).
function pretendHidden() {
  Object.defineProperty(document, "hidden", {
    configurable: true,
    get: () => true,
  });
  Object.defineProperty(document, "visibilityState", {
    configurable: true,
    get: () => "hidden",
  });
  document.dispatchEvent(new Event("visibilitychange"));
}

/** Counts the animation frames the page asks for, to show that the loop really sleeps. */
function countAnimationFrames() {
  const request = window.requestAnimationFrame.bind(window);
  window.frameRequests = 0;
  window.requestAnimationFrame = (callback) => {
    window.frameRequests += 1;
    return request(callback);
  };
}

async function frameRate(page) {
  const count = await page.evaluate(() => {
    const value = window.frameRequests;
    window.frameRequests = 0;
    return value;
  });
  return `, ${(count / (CPU_WINDOW_MS / 1000)).toFixed(1)} animation frames/s`;
}

// hls.js fills 45 s of buffer right after the start; measure once that has settled.
const SETTLE_MS = 15000;

async function playingPage(stack, path, start) {
  const page = await stack.browser.newPage();
  await page.setViewportSize({ width: 720, height: 496 });
  await page.goto(`${stack.preview.origin}${path}`);
  await start(page);
  await waitFor(() => page.evaluate(() => document.querySelector("audio")?.currentTime > 1), {
    limitMs: 30000,
    what: "audio playing",
  });
  await sleep(SETTLE_MS);
  return page;
}

async function measureCpu(stack) {
  const marker = stack.browserProfileDir;
  const bare = await playingPage(stack, "/e2e/harness/index.html?native-hls-off", (page) =>
    page.evaluate(() => window.vlmHarness.press()),
  );
  try {
    console.log(`  bare page, no waveform:       ${await cpuShare(marker)}`);
    await bare.evaluate(countAnimationFrames);
    await bare.evaluate(() => window.vlmHarness.showWaveform());
    console.log(
      `  bare page, waveform visible:  ${await cpuShare(marker)}${await frameRate(bare)}`,
    );
    await bare.evaluate(pretendHidden);
    console.log(
      `  bare page, document hidden:   ${await cpuShare(marker)}${await frameRate(bare)}`,
    );
    await bare.evaluate(() => window.vlmHarness.removeWaveform());
    console.log(`  bare page, waveform removed:  ${await cpuShare(marker)}`);
  } finally {
    await bare.close();
  }
  const player = await playingPage(stack, "/?native-hls-off", (page) =>
    page.locator(".primary-control").first().click(),
  );
  try {
    console.log(`  whole player page, visible:   ${await cpuShare(marker)}`);
    await player.evaluate(pretendHidden);
    console.log(`  whole player page, hidden:    ${await cpuShare(marker)}`);
  } finally {
    await player.close();
  }
}

async function measureWaveformFrame(stack) {
  const page = await stack.browser.newPage();
  try {
    await page.goto(`${stack.preview.origin}/e2e/harness/index.html?native-hls-off`);
    await page.evaluate(() => window.vlmHarness.press());
    await waitFor(
      async () => (await page.evaluate(() => window.vlmHarness.state().status)) === "live",
      {
        limitMs: 30000,
        what: "live",
      },
    );
    await page.evaluate(() => window.vlmHarness.waveformFrameCost(100)); // warm-up
    const result = await page.evaluate(() => window.vlmHarness.waveformFrameCost(2000));
    const source = result.withAnalyser ? "live analyser" : "noise";
    console.log(
      `waveform frame script time: ${result.meanMs.toFixed(3)} ms (mean of 2000, ${source})`,
    );
  } finally {
    await page.close();
  }
}

async function measureStartTimes(stack) {
  await measurePath(stack, "hls.js (native HLS off)", "?native-hls-off", RUNS, 30000);
  await measurePath(stack, "native HLS (Chromium)", "", RUNS, 30000);
  await stack.station.failRoute(PLAYLIST);
  const mp3Runs = Math.min(RUNS, 3);
  await measurePath(stack, "MP3 fallback (HLS routes fail)", "?native-hls-off", mp3Runs, 60000);
  await stack.station.reset();
}

// VLM_BENCH_ONLY=cpu runs the CPU figures alone.
const only = process.env.VLM_BENCH_ONLY;
const stack = await startStack("bench");
try {
  console.log(`Chromium ${stack.browser.browser()?.version() ?? "(persistent context)"}`);
  if (!only) await measureStartTimes(stack);
  console.log(`CPU over ${CPU_WINDOW_MS / 1000} s while playing over hls.js (100 % = one core):`);
  await measureCpu(stack);
  if (!only) await measureWaveformFrame(stack);
} finally {
  await stack.close();
}
