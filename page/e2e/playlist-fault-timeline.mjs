// The live playlist's 404 fault, as system.recovery_hls puts it, in WebKitGTK's engine
// harness: prints the engine's statuses and warnings and the null sink's sound on one clock,
// in seconds from the moment the fault was lifted. Asserts nothing. Inside a session:
//   tests/session/system-session.sh build/test-sessions/fault-timeline -- \
//     env VLM_E2E_ENGINE=webkitgtk node page/e2e/playlist-fault-timeline.mjs [ROUNDS]
import { execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { repoDir } from "./support/paths.mjs";
import { startStack } from "./support/stack.mjs";
import { waitFor } from "./support/wait.mjs";

const PLAYLIST = "/hls/radio_velmora/live.m3u8";
const RATE = 44100;
const WINDOW = RATE / 20; // 50 ms, as the system tests' level reader
const rounds = Number(process.argv[2] ?? 3);
const sessionDir = process.env.VLM_SESSION_DIR;
if (!sessionDir) throw new Error("run inside tests/session/system-session.sh (no VLM_SESSION_DIR)");

/** Share of 50 ms windows above -40 dBFS in the last second of a raw s16le mono recording. */
function lastSecondLoudShare(file) {
  const bytes = readFileSync(file);
  const samples = new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length >> 1).slice(-RATE);
  let loud = 0;
  let windows = 0;
  for (let at = 0; at + WINDOW <= samples.length; at += WINDOW, windows += 1) {
    let sum = 0;
    for (let i = at; i < at + WINDOW; i += 1) sum += (samples[i] / 32768) ** 2;
    if (Math.sqrt(sum / WINDOW) > 0.01) loud += 1;
  }
  return windows ? loud / windows : 0;
}

const stack = await startStack("fault-timeline");
try {
  for (let round = 0; round < rounds; round += 1) {
    const file = join(sessionDir, `monitor-${round}.raw`);
    const recorder = spawn("sh", [
      "-c",
      'exec parec -d vlm_null.monitor --format=s16le --rate=44100 --channels=1 --raw --latency-msec=50 > "$0"',
      file,
    ]);
    const recordingFrom = Date.now() / 1000;
    const page = await stack.newPage();
    try {
      await page.goto(`${stack.preview.origin}/e2e/harness/index.html`);
      const origin = await page.evaluate(() => performance.timeOrigin);
      await page.evaluate(() => window.vlmHarness.press());
      await waitFor(() => lastSecondLoudShare(file) >= 0.75, { limitMs: 30000, what: "sound" });
      // As the system test: 3 s of sound, the fault until a silent second (40 s at most),
      // 3 s more, then lifted.
      await sleep(3000);
      const faultAt = Date.now() / 1000;
      await stack.station.failRoute(PLAYLIST);
      let silentAfter = null;
      for (const end = Date.now() + 40000; Date.now() < end;) {
        await sleep(500);
        if (lastSecondLoudShare(file) === 0) {
          silentAfter = Date.now() / 1000 - faultAt;
          await sleep(3000);
          break;
        }
      }
      const liftedAt = Date.now() / 1000;
      await stack.station.reset();
      await sleep(15000);
      const marks = await page.evaluate(() => window.vlmHarness.statusMarks());
      const warnings = await page.evaluate(() => window.vlmHarness.warnings());
      const at = (ms) => ((origin + ms) / 1000 - liftedAt).toFixed(1);
      console.log(
        `--- round ${round + 1}: fault at ${(faultAt - liftedAt).toFixed(1)} s, silent ` +
          `${silentAfter === null ? "never" : `${silentAfter.toFixed(1)} s after it began`}`,
      );
      console.log(`statuses: ${marks.map((mark) => `${mark.status}@${at(mark.at)}`).join(" ")}`);
      console.log(`warnings: ${JSON.stringify(warnings)}`);
      const timeline = join(repoDir, "bench", "shell", "sound-timeline.mjs");
      const args = [timeline, file, String(recordingFrom), String(liftedAt)];
      console.log(execFileSync(process.execPath, args).toString());
    } finally {
      recorder.kill();
      await page.close();
      await stack.station.reset();
    }
  }
} finally {
  await stack.close();
}
