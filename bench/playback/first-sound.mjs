// Watches the null sink's monitor and prints the wall-clock time (Unix milliseconds) at which
// sound first arrives: the first 10 ms block above -40 dBFS. Prints "ready" once the recorder
// delivers data, so the caller starts its clock only when the watch is live. Gives up with
// "none" after the seconds given (default 30).
//   node first-sound.mjs [SECONDS]
import { spawn } from "node:child_process";

const limitMs = Number(process.argv[2] ?? 30) * 1000;
const recorder = spawn("parec", [
  "-d",
  "vlm_null.monitor",
  "--format=s16le",
  "--rate=44100",
  "--channels=1",
  "--raw",
  "--latency-msec=10",
]);
const block = 441 * 2; // 10 ms of samples, in bytes
let pending = Buffer.alloc(0);
let ready = false;
let deadline = 0;

function finish(text) {
  console.log(text);
  recorder.kill();
  process.exit(0);
}

recorder.stdout.on("data", (chunk) => {
  const now = Date.now();
  if (!ready) {
    ready = true;
    deadline = now + limitMs;
    console.log("ready");
    return; // whatever was buffered before "ready" does not count
  }
  pending = Buffer.concat([pending, chunk]);
  // Every complete block in this chunk arrived by now; the recorder's latency is the same for
  // every program measured.
  while (pending.length >= block) {
    let sumSquares = 0;
    for (let i = 0; i < block; i += 2) {
      const value = pending.readInt16LE(i) / 32768;
      sumSquares += value * value;
    }
    pending = pending.subarray(block);
    if (Math.sqrt(sumSquares / (block / 2)) > 0.01) finish(String(now));
  }
  if (now > deadline) finish("none");
});
recorder.on("exit", () => finish("none"));
