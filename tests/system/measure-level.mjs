// Reads raw signed 16-bit little-endian mono samples and prints their RMS level in dBFS
// ("-inf" for digital silence), skipping the first quarter second.
import { readFileSync } from "node:fs";

const bytes = readFileSync(process.argv[2]);
const samples = new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
const from = Math.min(samples.length, 44100 / 4);
let sum = 0;
for (let i = from; i < samples.length; i++) sum += (samples[i] / 32768) ** 2;
const rms = Math.sqrt(sum / Math.max(1, samples.length - from));
console.log(rms > 0 ? (20 * Math.log10(rms)).toFixed(2) : "-inf");
