// Compares the waveform's glow as drawn now (blurred small and scaled up under the line) with the
// canvas shadow it replaced, in Debian's Chromium drawing in software: pictures of the same
// line states both ways over the panel's dark ground, their pixel differences, and the time
// each way takes per frame.
//   node bench/playback/waveform-glow.mjs OUT_DIR   (run from anywhere; uses page/node_modules)
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(root, "page", "package.json"));
const ts = require("typescript");
const { chromium } = require("playwright-core");
const outDir = resolve(process.argv[2] ?? join(root, "build", "waveform-glow"));
mkdirSync(outDir, { recursive: true });

const modules = {};
for (const name of ["waveform-math", "waveform-glow", "waveform-draw"]) {
  const source = readFileSync(join(root, "page/src/waveform", `${name}.ts`), "utf8");
  const js = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  }).outputText;
  modules[`${name}.js`] = js.replace(/from "\.\/([\w-]+)"/g, 'from "./$1.js"');
}

// The page: the states to draw, the shadowed stroke as it was, and the measurements.
modules["harness.js"] = `
import { drawWaveform } from "./waveform-draw.js";
import { glowBitmapSize } from "./waveform-glow.js";
import { createWaveformState, processFrame, POINT_COUNT } from "./waveform-math.js";

const STOPS = [[0, "rgba(118, 87, 29, 0.22)"], [0.28, "rgba(212, 168, 79, 0.9)"],
  [0.52, "rgba(242, 209, 137, 0.96)"], [0.78, "rgba(212, 168, 79, 0.82)"], [1, "rgba(118, 87, 29, 0.2)"]];
function brightnessOf(s) { return Math.max(0, s.glow + Math.sin(s.phase % (2 * Math.PI)) * 0.025); }
function drawShadowed(c, s, w, h) {
  const mid = h / 2, step = w / (POINT_COUNT - 1), b = brightnessOf(s), p = s.points;
  c.clearRect(0, 0, w, h); c.save();
  const g = c.createLinearGradient(0, 0, w, 0); for (const [o, col] of STOPS) g.addColorStop(o, col);
  c.strokeStyle = g; c.lineCap = "round"; c.lineJoin = "round";
  c.shadowBlur = 9 + b * 18; c.shadowColor = "rgba(212, 168, 79, " + (0.2 + b * 0.24) + ")";
  c.lineWidth = Math.max(1.05, Math.min(1.7, h * 0.032));
  c.beginPath(); c.moveTo(0, mid + p[0]);
  for (let k = 1; k <= POINT_COUNT - 3; k += 1) {
    const x = k * step, y = mid + p[k];
    c.quadraticCurveTo(x, y, (x + (k + 1) * step) / 2, (y + mid + p[k + 1]) / 2);
  }
  c.stroke(); c.restore(); c.save();
  c.shadowBlur = 0; c.shadowColor = "rgba(0, 0, 0, 0)";
  c.globalAlpha = 0.24 + b * 0.18; c.strokeStyle = "rgba(242, 209, 137, 0.42)"; c.lineWidth = 0.6;
  c.beginPath(); c.moveTo(w * 0.08, mid); c.lineTo(w * 0.92, mid); c.stroke(); c.restore();
}

function tone(frame) {
  return { fftSize: 1024, frequencyBinCount: 512, context: { sampleRate: 44100 },
    getByteTimeDomainData: (t) => { for (let i = 0; i < t.length; i++)
      t[i] = 128 + Math.round(90 * Math.sin((frame * 1470 + i) * 2 * Math.PI * 440 / 44100)); },
    getByteFrequencyData: (t) => { t.fill(20); t[10] = 230; t[11] = 200; } };
}
function stateAfter(kind, h) {
  const s = createWaveformState();
  for (let f = 1; f <= 240; f++) {
    const inputs = kind === "idle" ? { active: false, analyser: null, compact: false }
      : kind === "synthetic" ? { active: true, analyser: null, compact: false }
      : { active: true, analyser: tone(f), compact: false };
    processFrame(s, inputs, f * 34, h);
  }
  return s;
}

const W = 380, H = 44, GROUND = "rgb(20, 16, 11)";
function glowLayer(line) {
  const canvas = document.createElement("canvas");
  Object.assign(canvas, glowBitmapSize(line.width, line.height));
  return { canvas, context: canvas.getContext("2d", { alpha: true }) };
}
function picture(draw, s, ratio) {
  const line = document.createElement("canvas");
  line.width = W * ratio; line.height = H * ratio;
  const c = line.getContext("2d", { alpha: true }); c.setTransform(ratio, 0, 0, ratio, 0, 0);
  draw(c, s, W, H, glowLayer(line), ratio);
  const out = document.createElement("canvas"); out.width = line.width; out.height = line.height;
  const o = out.getContext("2d"); o.fillStyle = GROUND; o.fillRect(0, 0, out.width, out.height);
  o.drawImage(line, 0, 0);
  return out;
}
function difference(a, b) {
  const x = a.getContext("2d").getImageData(0, 0, a.width, a.height).data;
  const y = b.getContext("2d").getImageData(0, 0, b.width, b.height).data;
  let max = 0, sum = 0, over2 = 0, n = 0;
  for (let i = 0; i < x.length; i += 4) for (let k = 0; k < 3; k++) {
    const d = Math.abs(x[i + k] - y[i + k]); max = Math.max(max, d); sum += d; n++; if (d > 2) over2++;
  }
  return { max, mean: +(sum / n).toFixed(3), over2: +(over2 / n * 100).toFixed(2) };
}
function timePerFrame(draw, s, ratio) {
  const line = document.createElement("canvas"); line.width = W * ratio; line.height = H * ratio;
  const c = line.getContext("2d", { alpha: true }); c.setTransform(ratio, 0, 0, ratio, 0, 0);
  const glow = glowLayer(line);
  const frames = 60;
  c.getImageData(0, 0, 1, 1);
  const t0 = performance.now();
  for (let f = 0; f < frames; f++) { s.phase += 0.04; draw(c, s, W, H, glow, ratio); c.getImageData(0, 0, 1, 1); }
  return +((performance.now() - t0) / frames).toFixed(3);
}

// Five rounds of each, taken in turn so a change in the machine's load hits both alike.
function alternating(s, ratio) {
  const shadow = [], small = [];
  for (let round = 0; round < 5; round++) {
    shadow.push(timePerFrame(drawShadowed, s, ratio));
    small.push(timePerFrame(drawWaveform, s, ratio));
  }
  const median = (v) => v.sort((a, b) => a - b)[2];
  return { msShadow: median(shadow), msStrokes: median(small) };
}

window.results = [];
for (const kind of ["idle", "synthetic", "playing"]) for (const ratio of [1, 2]) {
  const s = stateAfter(kind, H);
  const before = picture(drawShadowed, s, ratio), after = picture(drawWaveform, s, ratio);
  window.results.push({ kind, ratio, glow: +s.glow.toFixed(3), ...difference(before, after),
    ...alternating(s, ratio),
    before: before.toDataURL("image/png"), after: after.toDataURL("image/png") });
}
window.done = true;
`;

const browser = await chromium.launch({
  executablePath: process.env.VLM_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-accelerated-2d-canvas"],
});
const page = await browser.newPage();
await page.route("http://harness.invalid/**", (route) => {
  const name = route.request().url().split("/").pop();
  if (name === "index.html") {
    return route.fulfill({
      contentType: "text/html",
      body: '<!doctype html><script type="module" src="harness.js"></script>',
    });
  }
  return route.fulfill({ contentType: "text/javascript", body: modules[name] ?? "" });
});
page.on("pageerror", (error) => console.error(error));
await page.goto("http://harness.invalid/index.html", { waitUntil: "commit" });
await page.waitForFunction(() => window.done === true, null, { timeout: 600000 });
const results = await page.evaluate(() => window.results);
await browser.close();

console.log("state      ratio glow   max diff  mean diff  channels >2 (%)  ms/frame shadow  small glow (median of 5)");
for (const r of results) {
  for (const side of ["before", "after"]) {
    const file = join(outDir, `waveform-${r.kind}-x${r.ratio}-${side === "before" ? "shadow" : "small-glow"}.png`);
    writeFileSync(file, Buffer.from(r[side].split(",")[1], "base64"));
  }
  console.log(
    `${r.kind.padEnd(10)} ${String(r.ratio).padEnd(5)} ${String(r.glow).padEnd(6)} ${String(r.max).padEnd(9)} ${String(r.mean).padEnd(10)} ${String(r.over2).padEnd(16)} ${String(r.msShadow).padEnd(16)} ${r.msStrokes}`,
  );
}
