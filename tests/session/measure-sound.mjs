// Reads raw signed 16-bit little-endian mono samples at 44100 Hz (a file, or - for stdin) and
// prints how loud they are, as RMS in dBFS (a full-scale sine reads -3 dBFS; silence -120):
//   measure-sound.mjs FILE            "<median dBFS> <loud share> <median frequency>" over
//                                     quarter-second windows
//   measure-sound.mjs --seconds FILE  one line per whole second: "<second> <dBFS> <frequency>
//                                     <share of its 50 ms windows that are loud> <median
//                                     frequency of those loud in each 5 ms>" (a dropout
//                                     lowers the whole second's frequency, not that median)
//   measure-sound.mjs --onset FILE    the seconds before sound starts that lasts at least
//                                     0.3 s, to a tenth of a second ("none" without any)
//   measure-sound.mjs --gaps FILE     the quiet stretches, in 50 ms windows: "<longest ms>"
//                                     then "<from s>+<ms>" for each stretch ("none" without any)
//   measure-sound.mjs --phase FILE    where the demo tune stands against the recording in each
//                                     loud quarter second: "<from s> <ms>", steady while the
//                                     stream is unbroken (tune-phase.mjs)
//   measure-sound.mjs --skip FILE S   how far the stream jumped between FILE's first and last
//                                     S seconds, in ms (-500 to 500, modulo a second of the
//                                     tune): 0 when unbroken, > 0 for audio skipped, < 0 for
//                                     audio heard twice ("none" when either holds no sound)
// A window is loud above -40 dBFS. Frequencies are counted by zero crossings.
import { readFileSync } from "node:fs";
import { phaseStep, tunePhases, typicalOffset } from "./tune-phase.mjs";

const rate = 44100;
const loudDb = -40;
const mode = ["--seconds", "--onset", "--gaps", "--phase", "--skip"].includes(
  process.argv[2],
)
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

// The frequency from the span between the first and last upward zero crossings: exact to a
// sample whatever the window's phase (counting crossings in 50 ms is exact only to 20 Hz).
function pitch(start, size) {
  let first = -1;
  let last = -1;
  let crossings = 0;
  for (let i = start + 1; i < start + size; i++) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (first < 0) first = i;
      last = i;
      crossings++;
    }
  }
  return crossings > 1 ? ((crossings - 1) * rate) / (last - first) : 0;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
};

if (mode === "--skip") {
  const phases = tunePhases(samples, rate);
  const span = Number(process.argv[4]);
  if (!(span > 0))
    throw new Error("--skip needs the seconds to compare at each end");
  const lastFrom = samples.length / rate - span;
  const from = typicalOffset(phases.filter(({ at }) => at + 0.25 <= span));
  const to = typicalOffset(phases.filter(({ at }) => at >= lastFrom));
  console.log(
    from === null || to === null
      ? "none"
      : String(Math.round(phaseStep(from, to)) + 0),
  );
} else if (mode === "--phase") {
  const lines = tunePhases(samples, rate).map(
    ({ at, ms }) => `${at.toFixed(2)} ${ms.toFixed(1)}`,
  );
  console.log(lines.join("\n"));
} else if (mode === "--onset") {
  const size = rate / 10;
  const loud = [];
  for (let start = 0; start + size <= samples.length; start += size)
    loud.push(measure(start, size).db > loudDb);
  const first = loud.findIndex((_, i) => loud[i] && loud[i + 1] && loud[i + 2]);
  console.log(first < 0 ? "none" : (first / 10).toFixed(1));
} else if (mode === "--gaps") {
  const size = rate / 20;
  const stretches = [];
  let from = -1;
  const close = (end) => {
    if (from >= 0) stretches.push({ from, ms: (end - from) * 50 });
    from = -1;
  };
  let index = 0;
  for (let start = 0; start + size <= samples.length; start += size, index++) {
    if (measure(start, size).db > loudDb) close(index);
    else if (from < 0) from = index;
  }
  close(index);
  const longest = Math.max(0, ...stretches.map((s) => s.ms));
  const list = stretches.map((s) => `${(s.from / 20).toFixed(2)}+${s.ms}`);
  console.log(`${longest} ${list.length ? list.join(" ") : "none"}`);
} else if (mode === "--seconds") {
  const lines = [];
  const size = rate / 20;
  for (let second = 0; (second + 1) * rate <= samples.length; second++) {
    const { db, frequency } = measure(second * rate, rate);
    let loud = 0;
    const unbroken = [];
    for (let at = second * rate; at < (second + 1) * rate; at += size) {
      const window = measure(at, size);
      if (window.db <= loudDb) continue;
      loud++;
      let broken = false;
      for (let part = at; part + 220 <= at + size && !broken; part += 220)
        broken = measure(part, 220).db <= loudDb;
      if (!broken) unbroken.push(pitch(at, size));
    }
    lines.push(
      `${second} ${db.toFixed(1)} ${Math.round(frequency)} ` +
        `${(loud / 20).toFixed(2)} ${Math.round(median(unbroken))}`,
    );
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
