// The content panels in a real browser engine (Chromium or WebKitGTK, per VLM_E2E_ENGINE)
// against the demo station, without the host: likes
// travel through the page server's relay to the station's likes endpoint, and a Saturday mix
// plays on its own audio element while the live stream stays stopped.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { engineUnderTest } from "./support/engine.mjs";
import { repoDir } from "./support/paths.mjs";
import { useStack } from "./support/stack.mjs";
import { waitFor } from "./support/wait.mjs";

const LIKES_PATH = "/wp-json/vlm-like/v1/likes";
const LIKE_KEY = /set\(VLM_LIKE_KEY "([^"]*)"\)/.exec(
  readFileSync(join(repoDir, "deploy", "demo.cmake"), "utf8"),
)[1];
const PAYLOAD_KEYS = [
  "appVersion",
  "artUrl",
  "artist",
  "clientLikeId",
  "likedAt",
  "source",
  "title",
  "trackId",
];
// Mix n of the demo station sounds at 200 + 12 n Hz; the first feed item is mix 1.
const FIRST_MIX_HZ = 212;
const engine = engineUnderTest();
// How the test taps the mix element's samples: Chromium offers captureStream() on media
// elements; WebKitGTK has none, so there the element feeds a graph of the test's own.
const MIX_TAP = { chromium: "captureStream", webkitgtk: "mediaElementSource" }[engine.name];

// Records each audio element the page makes with `new Audio(...)` (the mix player's) and
// asks for it in CORS mode, which the station allows, so the test may read its samples.
const RECORD_MIX_AUDIO = () => {
  const Original = window.Audio;
  window.vlmMixAudios = [];
  window.Audio = function Audio(...args) {
    const element = new Original(...args);
    element.crossOrigin = "anonymous";
    window.vlmMixAudios.push(element);
    return element;
  };
};

const stack = useStack("e2e-panels", {
  setup: (stack) => stack.addPageScript(RECORD_MIX_AUDIO),
  afterEachTest: (stack) => stack.station.forgetLikes(),
});

async function open() {
  const page = await stack.openPage("/");
  // Each test starts with no likes stored by an earlier one.
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  return page;
}

async function openSection(page, label) {
  await page.getByRole("button", { name: label, exact: true }).click();
}

async function likeCurrentTrack(page) {
  const title = page.locator(".track-copy h1");
  await waitFor(async () => (await title.textContent()) !== "Velmora Live", {
    limitMs: 15000,
    what: "a demo track from now playing",
  });
  const liked = (await title.textContent()).trim();
  await page.locator(".favorite-control").click();
  await waitFor(async () => page.locator(".favorite-control.active").count(), {
    limitMs: 5000,
    what: "the heart to turn on",
  });
  return liked;
}

const badges = (page) => page.locator(".likes-sync-badge").allTextContents();

describe(`content panels in ${engine.label}`, () => {
  it("a like reaches the likes endpoint with the key headers and the payload", async () => {
    const page = await open();
    const title = await likeCurrentTrack(page);
    const [like] = await waitFor(
      async () => {
        const likes = await stack.station.likes();
        return likes.length > 0 ? likes : null;
      },
      { limitMs: 10000, what: "the like at the station" },
    );
    assert.equal(like.method, "POST");
    assert.equal(like.like_key, LIKE_KEY);
    assert.equal(like.authorization, `Bearer ${LIKE_KEY}`);
    assert.equal(like.content_type, "application/json");
    assert.equal(like.accepted, true);
    const payload = JSON.parse(like.body);
    assert.deepEqual(
      Object.keys(payload),
      PAYLOAD_KEYS.filter((key) => key !== "artUrl" || "artUrl" in payload),
    );
    assert.equal(payload.title, title);
    assert.equal(payload.appVersion, "0.1.4");
    assert.equal(payload.source, "vlm-desktop");
    assert.match(payload.likedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

    await openSection(page, "LIKES");
    await waitFor(async () => (await badges(page)).join() === "SYNCED", {
      limitMs: 5000,
      what: "the SYNCED badge",
    });
    assert.equal(await page.locator(".likes-heading > strong").textContent(), "01");

    await page.getByRole("button", { name: `Remove favorite: ${title}` }).click();
    await waitFor(async () => (await stack.station.likes()).length === 2, {
      limitMs: 10000,
      what: "the unlike at the station",
    });
    const unlike = (await stack.station.likes())[1];
    assert.equal(unlike.method, "DELETE");
    assert.equal(unlike.body, like.body);
    assert.equal(await page.locator(".likes-empty strong").textContent(), "No liked tracks yet");
  });

  it("a refused like shows OFFLINE; a retry once the website is back shows SYNCED", async () => {
    await stack.station.failRoute(LIKES_PATH, 401);
    const page = await open();
    await likeCurrentTrack(page);
    await openSection(page, "LIKES");
    await waitFor(async () => (await badges(page)).join() === "OFFLINE", {
      limitMs: 10000,
      what: "the OFFLINE badge",
    });
    assert.match(await page.locator(".likes-heading-copy").textContent(), /1 waiting sync/);

    await stack.station.reset();
    // The stored list survives a reload, and a failed like still offers its retry.
    await page.reload();
    await openSection(page, "LIKES");
    await page.locator(".likes-sync-all").click();
    await waitFor(async () => (await badges(page)).join() === "SYNCED", {
      limitMs: 10000,
      what: "the SYNCED badge after the retry",
    });
    assert.match(await page.locator(".likes-heading-copy").textContent(), /WordPress synced/);
    assert.equal(await page.locator(".likes-sync-all").count(), 0);
    const likes = await stack.station.likes();
    assert.deepEqual(
      likes.map((like) => like.accepted),
      [true],
    );
  });

  it(
    "a mix plays on its own with the live stream stopped; the primary button stops it",
    { timeout: 60000 },
    async () => {
      const page = await open();
      const primary = page.locator(".primary-control");
      await primary.click();
      await waitFor(async () => (await page.locator(".live-pill").textContent()).includes("LIVE"), {
        limitMs: 30000,
        what: "the live stream",
      });

      await openSection(page, "SATURDAY MIX");
      const feature = page.locator(".mix-feature .mix-play-button");
      await feature.click();
      await waitFor(async () => (await feature.getAttribute("class")).includes("active"), {
        limitMs: 20000,
        what: "the featured mix to play",
      });
      assert.equal(await primary.getAttribute("aria-label"), "Stop current audio");
      // The live engine's element is gone: only the mix sounds.
      await waitFor(async () => (await page.locator("audio").count()) === 0, {
        limitMs: 5000,
        what: "the live stream's element to go",
      });

      const { hz, sounding } = await page.evaluate(async (tap) => {
        const element = window.vlmMixAudios.at(-1);
        const context = new AudioContext();
        const analyser = context.createAnalyser();
        analyser.fftSize = 32768;
        if (tap === "captureStream") {
          context.createMediaStreamSource(element.captureStream()).connect(analyser);
        } else {
          if (typeof element.captureStream === "function") {
            throw new Error("this engine has captureStream(), which WebKitGTK does not");
          }
          context.createMediaElementSource(element).connect(analyser);
        }
        // WebKitGTK's source node delivers silence for a while before the element's sound:
        // wait (up to 8 s) until the window's first samples sound. The pitch is the lag of
        // the strongest self-similarity between 150 and 300 Hz: unlike counting zero
        // crossings, neither the tone's plucked overtones nor a dropped block moves it.
        const samples = new Float32Array(analyser.fftSize);
        for (const end = performance.now() + 8000; performance.now() < end;) {
          await new Promise((resolve) => setTimeout(resolve, 250));
          analyser.getFloatTimeDomainData(samples);
          if (samples.subarray(0, 512).some((value) => Math.abs(value) > 0.05)) break;
        }
        const rate = context.sampleRate;
        let best = { lag: 0, score: -Infinity };
        for (let lag = Math.floor(rate / 300); lag <= Math.ceil(rate / 150); lag += 1) {
          let score = 0;
          for (let i = 0; i + lag < samples.length; i += 1) score += samples[i] * samples[i + lag];
          if (score > best.score) best = { lag, score };
        }
        await context.close();
        return { hz: rate / best.lag, sounding: best.score > 0 };
      }, MIX_TAP);
      assert.ok(
        Math.abs(hz - FIRST_MIX_HZ) < FIRST_MIX_HZ * 0.08,
        `${engine.label}: mix tone at ${hz} Hz${sounding ? "" : " (silence)"}`,
      );

      await primary.click();
      await waitFor(async () => (await primary.getAttribute("aria-label")) === "Play live radio", {
        limitMs: 5000,
        what: "the mix to stop",
      });
      assert.equal(
        await feature.getAttribute("aria-label"),
        `Play ${await page.locator(".mix-feature h2").textContent()}`,
      );
      assert.equal(await page.evaluate(() => window.vlmMixAudios.at(-1).paused), true);
      assert.equal(await page.locator("audio").count(), 0);
    },
  );
});
