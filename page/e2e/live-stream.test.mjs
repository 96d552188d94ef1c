// The live stream in real Chromium against the demo station: the player's own interface where
// it shows what matters, the engine harness where the test must read deeper (analyser data,
// the statuses the engine passed through).
import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import { startStack } from "./support/stack.mjs";
import { waitFor } from "./support/wait.mjs";

const PLAYLIST = "/hls/radio_velmora/live.m3u8";
const MP3 = "/listen/radio_velmora/vlm.mp3";
const UNABLE = "Unable to connect to the live stream.";

let stack;
const pages = [];

before(
  async () => {
    stack = await startStack("e2e");
  },
  { timeout: 240000 },
);

after(async () => {
  await stack?.close();
});

afterEach(async () => {
  for (const page of pages.splice(0)) await page.close().catch(() => {});
  await stack?.station.reset();
});

async function open(path, { nativeHls = true } = {}) {
  const page = await stack.browser.newPage();
  pages.push(page);
  page.setDefaultTimeout(15000);
  const query = nativeHls ? "" : "?native-hls-off";
  await page.goto(`${stack.preview.origin}${path}${query}`, { timeout: 15000 });
  return page;
}

const openHarness = (options) => open("/e2e/harness/index.html", options);
const harness = (page, name) => page.evaluate((key) => window.vlmHarness[key](), name);

async function expectAudioAdvances(page) {
  const before = (await harness(page, "audio")).currentTime;
  await waitFor(async () => (await harness(page, "audio")).currentTime > before + 0.6, {
    limitMs: 5000,
    what: "media time to advance",
  });
}

/** The player's primary button, status word and audio element. */
function player(page) {
  return {
    press: () => page.locator(".primary-control").first().click({ timeout: 10000 }),
    statusText: () => page.locator(".live-pill").first().textContent({ timeout: 5000 }),
    audio: () =>
      page.evaluate(() => {
        const audios = document.querySelectorAll("audio");
        return {
          count: audios.length,
          src: audios[0]?.src ?? "",
          time: audios[0]?.currentTime ?? 0,
        };
      }),
  };
}

describe("live stream in Chromium", () => {
  for (const nativeHls of [true, false]) {
    const mode = nativeHls ? "native HLS" : "hls.js (as in WebKitGTK)";
    it(
      `reaches live over ${mode} with audio that advances and a sounding analyser`,
      { timeout: 60000 },
      async () => {
        const page = await openHarness({ nativeHls });
        await page.evaluate(() => window.vlmHarness.press());
        await waitFor(async () => (await harness(page, "state")).status === "live", {
          limitMs: 30000,
          what: "status live",
        });
        const audio = await harness(page, "audio");
        if (nativeHls) assert.match(audio.src, /live\.m3u8$/);
        else assert.match(audio.src, /^blob:/);
        await expectAudioAdvances(page);
        await waitFor(async () => (await harness(page, "analyserPeak")) > 2, {
          limitMs: 5000,
          what: "the analyser to read sound",
        }).catch(async (failure) => {
          const seen = await harness(page, "statuses");
          throw new Error(
            `${failure.message}; statuses ${seen}; ${await harness(page, "warnings")}`,
          );
        });
        assert.deepEqual(await harness(page, "warnings"), []);
      },
    );
  }

  it("falls back to the MP3 stream when the HLS routes fail", { timeout: 90000 }, async () => {
    // hls.js on a missing playlist leaves play() pending for ever in Chromium; the bounded
    // wait is what hands the attempt on to MP3.
    await stack.station.failRoute(PLAYLIST);
    const page = await open("/", { nativeHls: false });
    const ui = player(page);
    await ui.press();
    await waitFor(
      async () => {
        const audio = await ui.audio();
        return (
          audio.src.endsWith(MP3) && audio.time > 0.5 && (await ui.statusText()).includes("LIVE")
        );
      },
      { limitMs: 60000, what: "LIVE on the MP3 stream" },
    );
    assert.equal((await ui.audio()).count, 1);
  });

  it(
    "recovers from a stream cut mid-play through the reconnect ladder",
    { timeout: 120000 },
    async () => {
      await stack.station.failRoute(PLAYLIST);
      const page = await openHarness();
      await page.evaluate(() => window.vlmHarness.press());
      await waitFor(async () => (await harness(page, "state")).status === "live", {
        limitMs: 45000,
        what: "live on MP3",
      });
      const seenBefore = (await harness(page, "statuses")).length;
      await stack.station.cutStreams();
      await waitFor(
        async () => (await harness(page, "statuses")).slice(seenBefore).includes("reconnecting"),
        { limitMs: 45000, what: "a reconnect after the cut" },
      );
      await waitFor(async () => (await harness(page, "state")).status === "live", {
        limitMs: 60000,
        what: "live again after the reconnect",
      });
      await expectAudioAdvances(page);
      assert.equal((await harness(page, "audio")).count, 1);
    },
  );

  it(
    "leaves at most one audio element through twenty play/stop cycles",
    { timeout: 90000 },
    async () => {
      const page = await open("/");
      const ui = player(page);
      const pauses = [0, 150, 700, 2500];
      for (let cycle = 0; cycle < 20; cycle += 1) {
        await ui.press();
        await page.waitForTimeout(pauses[cycle % pauses.length]);
        assert.ok((await ui.audio()).count <= 1, `cycle ${cycle} while playing`);
        await ui.press();
        assert.ok((await ui.audio()).count <= 1, `cycle ${cycle} after stop`);
      }
      await page.waitForTimeout(1000);
      assert.equal((await ui.audio()).count, 0);
      assert.ok((await ui.statusText()).includes("ON AIR"));
    },
  );

  it("shows the error line when no stream can be played", { timeout: 90000 }, async () => {
    await stack.station.failRoute(PLAYLIST);
    await stack.station.failRoute(MP3);
    const page = await open("/");
    await player(page).press();
    const errorLine = page.locator(".error-line");
    await waitFor(async () => ((await errorLine.count()) > 0 ? errorLine.textContent() : null), {
      limitMs: 60000,
      what: "the error line",
    });
    assert.equal((await errorLine.textContent()).trim(), UNABLE);
  });

  it(
    "starts a pending reconnect at once when the network comes back",
    { timeout: 90000 },
    async () => {
      await stack.station.failRoute(PLAYLIST);
      await stack.station.failRoute(MP3);
      const page = await openHarness();
      await page.evaluate(() => window.vlmHarness.press());
      // The first attempt has failed and the ladder's first delay (1600 ms) is running.
      await waitFor(
        async () => {
          const state = await harness(page, "state");
          return state.status === "reconnecting" && state.error === UNABLE && !state.isLoading;
        },
        { limitMs: 60000, what: "a pending reconnect", everyMs: 20 },
      );
      const pendingSince = (await harness(page, "statusMarks")).at(-1).at;
      const attempts = (await harness(page, "attemptsAt")).length;
      const onlineAt = await harness(page, "networkReturns");
      const nextAt = await waitFor(
        async () => (await harness(page, "attemptsAt"))[attempts] ?? null,
        { limitMs: 5000, what: "the next attempt", everyMs: 20 },
      );
      assert.ok(nextAt - onlineAt < 1000, `next attempt ${nextAt - onlineAt} ms after online`);
      assert.ok(nextAt - pendingSince < 1400, `the ladder's delay was waited out`);
    },
  );
});
