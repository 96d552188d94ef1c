// Reads raw signed 16-bit little-endian mono samples at 44100 Hz (a file, or - for stdin) and
// prints how loud they are, as RMS in dBFS (a full-scale sine reads -3 dBFS; silence -120):
//   measure-sound.mjs FILE            "<median dBFS> <loud share> <median frequency>" over
//                                     quarter-second windows
//   measure-sound.mjs --seconds FILE  one line per whole second: "<second> <dBFS> <frequency>"
//   measure-sound.mjs --onset FILE    the seconds before sound starts that lasts at least
//                                     0.3 s, to a tenth of a second ("none" without any)
//   measure-sound.mjs --longest-gap FILE   the longest quiet stretch, in ms, to 50 ms
// A window is loud above -40 dBFS. Frequencies are counted by zero crossings.
import { readFileSync } from "node:fs";

const rate = 44100;
const loudDb = -40;
const mode = ["--seconds", "--onset", "--longest-gap"].includes(process.argv[2])
  ? process.argv[2]
  : null;
const file = mode ? process.argv[3] : process.argv[2];
const bytes = readFileSync(file === "-" ? 0 : file);
const samples = new Int16Array(
  bytes.buffer,
  bytes.byteOffset,
  Math.floor(bytes.length / 2),
);

function measure(start, size) {
  let sumSquares = 0;
  let crossings = 0;
  for (let i = start; i < start + size; i++) {
    const value = samples[i] / 32768;
    sumSquares += value * value;
    if (i > start && samples[i - 1] < 0 && samples[i] >= 0) crossings++;
  }
  const rms = Math.sqrt(sumSquares / size);
  return {
    db: rms > 1e-6 ? 20 * Math.log10(rms) : -120,
    frequency: (crossings * rate) / size,
  };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
};

if (mode === "--onset") {
  const size = rate / 10;
  const loud = [];
  for (let start = 0; start + size <= samples.length; start += size)
    loud.push(measure(start, size).db > loudDb);
  const first = loud.findIndex((_, i) => loud[i] && loud[i + 1] && loud[i + 2]);
  console.log(first < 0 ? "none" : (first / 10).toFixed(1));
} else if (mode === "--longest-gap") {
  const size = rate / 20;
  let longest = 0;
  let run = 0;
  for (let start = 0; start + size <= samples.length; start += size) {
    run = measure(start, size).db > loudDb ? 0 : run + 1;
    longest = Math.max(longest, run);
  }
  console.log(longest * 50);
} else if (mode === "--seconds") {
  const lines = [];
  for (let second = 0; (second + 1) * rate <= samples.length; second++) {
    const { db, frequency } = measure(second * rate, rate);
    lines.push(`${second} ${db.toFixed(1)} ${Math.round(frequency)}`);
  }
  console.log(lines.join("\n"));
} else {
  const size = rate / 4;
  const windows = [];
  for (let start = 0; start + size <= samples.length; start += size)
    windows.push(measure(start, size));
  const loud = windows.filter((w) => w.db > loudDb);
  console.log(
    `${median(windows.map((w) => w.db)).toFixed(1)} ` +
      `${(loud.length / Math.max(1, windows.length)).toFixed(2)} ` +
      `${Math.round(median(loud.map((w) => w.frequency)))}`,
  );
}
