// One-off: the harness's analyser level (before the gain) for several element volumes.
import { startStack } from "../support/stack.mjs";
import { waitFor } from "../support/wait.mjs";
const stack = await startStack("probe");
try {
  const page = await stack.newPage();
  await page.goto(`${stack.preview.origin}/e2e/harness/index.html?native-hls-off`);
  await page.evaluate(() => window.vlmHarness.press());
  await waitFor(async () => (await page.evaluate(() => window.vlmHarness.state())).status === "live", { limitMs: 30000, what: "live" });
  const out = [];
  for (const [el, gain] of [[1, null], [0.25, null], [0, null], [1, null], [0.5, null], [1, 0.25], [1, null]]) {
    if (gain === null) await page.evaluate((v) => { document.querySelector("audio").volume = v; }, el);
    else await page.evaluate((v) => window.vlmHarness.setVolume(v), gain);
    await new Promise((r) => setTimeout(r, 300));
    const level = await page.evaluate(() => window.vlmHarness.analyserLevel(1500));
    out.push(`${stack.engine} element ${el} gain ${gain ?? "-"}: ${level.toFixed(4)}`);
    if (gain !== null) await page.evaluate(() => window.vlmHarness.setVolume(1));
  }
  console.log(out.join("\n"));
} finally {
  await stack.close();
}
