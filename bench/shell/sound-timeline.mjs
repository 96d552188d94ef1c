// Reads a recording of the sound card (raw s16le mono, 44100 Hz) that started at wall-clock
// second START, and prints when sound first came after MARK (seconds) and every silence of
// more than 0.3 s after that, in seconds from MARK. Marks of events (label=seconds) passed
// after the file are printed with the first sound that followed each; a label starting with
// "level" prints the mean level in dBFS over the 3 s from half a second after its mark.
//   node sound-timeline.mjs FILE START MARK [label=seconds ...]
import { readFileSync } from "node:fs";

const rate = 44100;
const step = rate / 20; // 50 ms windows
const [file, startArg, markArg, ...events] = process.argv.slice(2);
const start = Number(startArg);
const mark = Number(markArg);
const bytes = readFileSync(file);
const samples = new Int16Array(
  bytes.buffer,
  bytes.byteOffset,
  Math.floor(bytes.length / 2),
);

const loud = [];
for (let at = 0; at + step <= samples.length; at += step) {
  let sum = 0;
  for (let i = at; i < at + step; i++) sum += (samples[i] / 32768) ** 2;
  loud.push(Math.sqrt(sum / step) > 0.01);
}
const timeOf = (index) => start + (index * step) / rate - mark;
const firstSoundAfter = (seconds) => {
  for (let i = 0; i < loud.length; i++)
    if (loud[i] && timeOf(i) >= seconds) return timeOf(i);
  return null;
};

const first = firstSoundAfter(0);
console.log(`recorded ${(samples.length / rate).toFixed(1)} s`);
console.log(
  `first sound ${first === null ? "never" : `${(first * 1000).toFixed(0)} ms`} after the mark`,
);
if (first !== null) {
  let silentFrom = null;
  let gaps = 0;
  let loudWindows = 0;
  let windows = 0;
  for (let i = 0; i < loud.length; i++) {
    const t = timeOf(i);
    if (t < first) continue;
    windows++;
    if (loud[i]) loudWindows++;
    if (!loud[i] && silentFrom === null) silentFrom = t;
    if ((loud[i] || i === loud.length - 1) && silentFrom !== null) {
      if (t - silentFrom > 0.3) {
        gaps++;
        console.log(
          `silence ${silentFrom.toFixed(1)} s .. ${t.toFixed(1)} s (${(t - silentFrom).toFixed(1)} s)`,
        );
      }
      silentFrom = null;
    }
  }
  console.log(
    `after first sound: ${gaps} silences over 0.3 s, loud ${((100 * loudWindows) / windows).toFixed(1)} %`,
  );
}
function levelAfter(at) {
  const from = Math.max(0, Math.round((at + start0 + 0.5) * rate));
  const to = Math.min(samples.length, from + 3 * rate);
  let sum = 0;
  for (let i = from; i < to; i++) sum += (samples[i] / 32768) ** 2;
  const rms = Math.sqrt(sum / Math.max(1, to - from));
  return rms > 0 ? (20 * Math.log10(rms)).toFixed(1) : "-inf";
}
const start0 = mark - start; // seconds from the recording's start to the mark

for (const event of events) {
  const [label, seconds] = event.split("=");
  const at = Number(seconds) - mark;
  if (label.startsWith("level")) {
    console.log(`${label} at ${at.toFixed(1)} s: ${levelAfter(at)} dBFS`);
    continue;
  }
  const next = firstSoundAfter(at);
  console.log(
    `${label} at ${at.toFixed(1)} s: sound again ${next === null ? "never" : `at ${next.toFixed(1)} s`}`,
  );
}
