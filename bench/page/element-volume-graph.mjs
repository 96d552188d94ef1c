// Whether Chromium's element volume reaches a MediaElementAudioSourceNode: a generated tone
// plays through element -> analyser -> gain -> analyser -> output, and the two taps' levels are
// printed for several element volumes and gains. Asserts nothing.
//   node bench/page/element-volume-graph.mjs
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { CHROMIUM, launchBrowser } from "../../page/e2e/support/browser.mjs";

const SETTINGS = [
  { element: 1, gain: 1 },
  { element: 0.72, gain: 1 },
  { element: 0.25, gain: 1 },
  { element: 0, gain: 1 },
  { element: 0.72, gain: 0.72 },
  { element: 0.25, gain: 0.25 },
];

function measureInPage(settings) {
  // Ten seconds of a 440 Hz sine at amplitude 0.5 (-9.0 dBFS RMS), 16-bit mono WAV.
  const rate = 44100;
  const count = rate * 10;
  const bytes = new DataView(new ArrayBuffer(44 + count * 2));
  const text = (offset, value) =>
    [...value].forEach((c, i) => bytes.setUint8(offset + i, c.charCodeAt(0)));
  text(0, "RIFF");
  bytes.setUint32(4, 36 + count * 2, true);
  text(8, "WAVEfmt ");
  bytes.setUint32(16, 16, true);
  bytes.setUint16(20, 1, true);
  bytes.setUint16(22, 1, true);
  bytes.setUint32(24, rate, true);
  bytes.setUint32(28, rate * 2, true);
  bytes.setUint16(32, 2, true);
  bytes.setUint16(34, 16, true);
  text(36, "data");
  bytes.setUint32(40, count * 2, true);
  for (let i = 0; i < count; i++) {
    const sample = 0.5 * Math.sin((2 * Math.PI * 440 * i) / rate);
    bytes.setInt16(44 + i * 2, Math.round(sample * 32767), true);
  }
  const audio = new Audio(
    URL.createObjectURL(new Blob([bytes.buffer], { type: "audio/wav" })),
  );
  audio.loop = true;
  const context = new AudioContext();
  const source = context.createMediaElementSource(audio);
  const beforeGain = context.createAnalyser();
  const gain = context.createGain();
  const afterGain = context.createAnalyser();
  source.connect(beforeGain);
  beforeGain.connect(gain);
  gain.connect(afterGain);
  afterGain.connect(context.destination);
  const dbfs = (analyser) => {
    const samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    const rms = Math.sqrt(
      samples.reduce((sum, x) => sum + x * x, 0) / samples.length,
    );
    return 20 * Math.log10(rms);
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  return (async () => {
    await audio.play();
    await context.resume();
    const rows = [];
    for (const setting of settings) {
      audio.volume = setting.element;
      gain.gain.value = setting.gain;
      await sleep(600);
      rows.push({
        ...setting,
        beforeGain: dbfs(beforeGain),
        afterGain: dbfs(afterGain),
      });
    }
    audio.pause();
    await context.close();
    return rows;
  })();
}

const profileDir = mkdtempSync(join(tmpdir(), "vlm-volume-bench-"));
const browser = await launchBrowser({ profileDir, env: process.env });
try {
  const page = await browser.newPage();
  await page.setContent("<!doctype html><title>volume</title>");
  const rows = await page.evaluate(measureInPage, SETTINGS);
  const db = (value) =>
    Number.isFinite(value) ? `${value.toFixed(1)} dBFS` : "silent";
  console.log(`${CHROMIUM}: a 440 Hz tone at -9.0 dBFS RMS`);
  for (const row of rows) {
    console.log(
      `element ${row.element.toFixed(2)}  gain ${row.gain.toFixed(2)}  ` +
        `before gain ${db(row.beforeGain)}  after gain ${db(row.afterGain)}`,
    );
  }
} finally {
  await browser.close();
  rmSync(profileDir, { recursive: true, force: true });
}
