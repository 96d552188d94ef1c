// Reads raw signed 16-bit little-endian mono samples at 44100 Hz and prints
// "<rms> <frequency>": the level (0..1) and the frequency counted by zero crossings.
import { readFileSync } from "node:fs";

const bytes = readFileSync(process.argv[2]);
const samples = new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
const skip = Math.floor(44100 * 0.1);
let sumSquares = 0;
let crossings = 0;
for (let i = skip; i < samples.length; i++) {
  const value = samples[i] / 32768;
  sumSquares += value * value;
  if (i > skip && samples[i - 1] < 0 && samples[i] >= 0) crossings++;
}
const count = Math.max(1, samples.length - skip);
const seconds = count / 44100;
console.log(`${Math.sqrt(sumSquares / count).toFixed(4)} ${(crossings / seconds).toFixed(1)}`);
