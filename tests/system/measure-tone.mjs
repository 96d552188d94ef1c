// Reads raw signed 16-bit little-endian mono samples at 44100 Hz and prints
// "<loud share> <median frequency>": the share of quarter-second windows with sound in them,
// and the median of their frequencies counted by zero crossings. A window with a gap (a
// stall, a segment boundary) counts fewer crossings; the median keeps one such window from
// deciding the result.
import { readFileSync } from "node:fs";

const rate = 44100;
const bytes = readFileSync(process.argv[2]);
const samples = new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
const size = rate / 4;
const frequencies = [];
let windows = 0;
for (let start = 0; start + size <= samples.length; start += size) {
  windows++;
  let sumSquares = 0;
  let crossings = 0;
  for (let i = start; i < start + size; i++) {
    const value = samples[i] / 32768;
    sumSquares += value * value;
    if (i > start && samples[i - 1] < 0 && samples[i] >= 0) crossings++;
  }
  if (Math.sqrt(sumSquares / size) > 0.01) frequencies.push(crossings * 4);
}
frequencies.sort((a, b) => a - b);
const median = frequencies.length ? frequencies[Math.floor(frequencies.length / 2)] : 0;
console.log(`${(frequencies.length / Math.max(1, windows)).toFixed(2)} ${median}`);
