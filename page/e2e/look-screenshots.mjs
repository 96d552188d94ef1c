// Screenshots of every view of the player in Chromium against the demo station, for looking
// at by eye: node e2e/look-screenshots.mjs [OUT_DIR] (default: build/screenshots/chromium).
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { repoDir } from "./support/paths.mjs";
import { startStack } from "./support/stack.mjs";
import { waitFor } from "./support/wait.mjs";

const outDir = resolve(process.argv[2] ?? join(repoDir, "build", "screenshots", "chromium"));
const FULL = { width: 720, height: 496 };
const COMPACT = { width: 460, height: 142 };
const TITLES = {
  japanese: { title: "夜明けのラジオ・ヴェルモラ", artist: "東京アンバー楽団" },
  emoji: { title: "Golden Hour Session 🌅✨", artist: "Velmora Ensemble 🎧" },
  long: {
    title: "Wandering Through the Amber Hours of a Velvet Night",
    artist: "Velmora Ensemble",
  },
};

// The update overlay as the update flow draws it, for a look at it without a host updater.
const OVERLAY_HTML = `
  <div class="update-overlay">
    <div class="update-panel">
      <span class="update-label">UPDATE AVAILABLE</span>
      <h2>Version 0.1.5</h2>
      <p class="update-body">Smoother reconnects and a sharper waveform on every screen.</p>
      <div class="update-progress" role="progressbar" aria-label="Update download progress">
        <span style="width: 42%"></span>
      </div>
      <div class="update-actions">
        <button type="button">Later</button>
        <button type="button" disabled>42%</button>
      </div>
    </div>
  </div>`;

const stack = await startStack("look-shots", { engine: "chromium" });
mkdirSync(outDir, { recursive: true });
const shots = [];

async function open(viewport, { compact = false, nowPlaying } = {}) {
  await stack.station.reset();
  if (nowPlaying) {
    const document = {
      now_playing: {
        song: {
          id: `shot-${nowPlaying.title}`,
          ...nowPlaying,
          art: `${stack.station.origin}/art/4.png`,
        },
        duration: 600,
        elapsed: 10,
      },
    };
    await stack.station.answerRoute("/api/nowplaying/1", JSON.stringify(document));
  }
  const page = await stack.browser.newPage();
  page.setDefaultTimeout(20000);
  await page.setViewportSize(viewport);
  await page.addInitScript(
    (flag) => localStorage.setItem("vlm.window.compact", flag),
    String(compact),
  );
  await page.goto(stack.preview.origin);
  await page.locator(compact ? ".compact-layout" : ".full-layout").waitFor();
  await page.waitForTimeout(1200);
  return page;
}

async function play(page) {
  await page.locator(".primary-control").first().click();
  await waitFor(
    async () =>
      /LIVE/.test((await page.locator(".live-pill, .eyebrow").first().textContent()) ?? ""),
    { limitMs: 30000, what: "LIVE" },
  );
  await page.waitForTimeout(2500);
}

async function shot(page, name) {
  const path = join(outDir, `${name}.png`);
  await page.screenshot({ path, omitBackground: true });
  shots.push(path);
}

try {
  let page = await open(FULL);
  await shot(page, "full-idle");
  await page.close();

  for (const [name, nowPlaying] of Object.entries(TITLES)) {
    page = await open(FULL, { nowPlaying });
    await play(page);
    await shot(page, `full-playing-${name}`);
    if (name === "japanese") {
      await page.locator(".favorite-control").click();
      for (const [section, label] of [
        ["schedule", "SCHEDULE"],
        ["support", "SUPPORT"],
        ["saturday-mix", "SATURDAY MIX"],
        ["records", "VLM RECORDS"],
        ["likes", "LIKES"],
      ]) {
        await page.locator(".top-nav-item", { hasText: label }).click();
        await page.waitForTimeout(900);
        await shot(page, `section-${section}`);
      }
    }
    await page.close();
  }

  page = await open({ width: 600, height: 640 }, { nowPlaying: TITLES.japanese });
  await shot(page, "narrow-600x640");
  await page.close();

  page = await open(COMPACT, { compact: true, nowPlaying: TITLES.japanese });
  await play(page);
  await shot(page, "compact-playing-japanese");
  await page.evaluate((html) => {
    document.querySelector(".player-window").insertAdjacentHTML("beforeend", html);
  }, OVERLAY_HTML);
  await shot(page, "compact-update-overlay");
  await page.close();

  page = await open(FULL);
  await page.evaluate((html) => {
    document.querySelector(".player-window").insertAdjacentHTML("beforeend", html);
  }, OVERLAY_HTML);
  await shot(page, "full-update-overlay");
  await page.close();
} finally {
  await stack.close();
}
for (const path of shots) console.log(path);
