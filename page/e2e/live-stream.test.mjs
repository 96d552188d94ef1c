// The live stream in a real browser engine against the demo station (Chromium or WebKitGTK,
// per VLM_E2E_ENGINE): the player's own interface where it shows what matters, the engine
// harness where the test must read deeper (analyser data, the statuses the engine passed
// through). Where the engines differ, each test states what each must do; WebKitGTK's answer
// is the player's.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { engineUnderTest } from "./support/engine.mjs";
import { useStack } from "./support/stack.mjs";
import { waitFor } from "./support/wait.mjs";

const engine = engineUnderTest();
// What each engine must do where they differ.
const EXPECTED = {
  chromium: {
    // Chromium plays HLS itself; hls.js is reached through the page's switch.
    hlsModes: [true, false],
    nativeHls: true,
    // The element's volume scales what reaches the graph's source node.
    levelAtQuarterVolume: [0.15, 0.4],
  },
  webkitgtk: {
    // WebKitGTK answers "" for HLS: the stream always goes through hls.js.
    hlsModes: [false],
    nativeHls: false,
    // Behind the graph the element's volume changes nothing; the gain carries it.
    levelAtQuarterVolume: [0.7, 1.4],
  },
}[engine.name];

const PLAYLIST = "/hls/radio_velmora/live.m3u8";
const MP3 = "/listen/radio_velmora/vlm.mp3";
const UNABLE = "Unable to connect to the live stream.";

const stack = useStack("e2e");

const open = (path, { nativeHls = true } = {}) =>
  stack.openPage(`${path}${nativeHls ? "" : "?native-hls-off"}`);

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

describe(`live stream in ${engine.label}`, () => {
  it(`answers the HLS type as ${engine.label} must`, async () => {
    const page = await open("/");
    const answer = await page.evaluate(() =>
      document.createElement("audio").canPlayType("application/vnd.apple.mpegurl"),
    );
    assert.equal(
      answer !== "",
      EXPECTED.nativeHls,
      `${engine.label}: canPlayType for HLS answered "${answer}"`,
    );
  });

  for (const nativeHls of EXPECTED.hlsModes) {
    const mode = nativeHls ? "native HLS" : "hls.js";
    it(
      `reaches live over ${mode} with audio that advances and a sounding analyser`,
      { timeout: 60000 },
      async (t) => {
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
        const { toPlaying, toLive } = await harness(page, "timings");
        t.diagnostic(
          `${engine.label} ${mode}: playing after ${toPlaying} ms, live after ${toLive} ms`,
        );
      },
    );
  }

  it(
    `the element's volume behind the audio graph does what ${engine.label} does with it`,
    { timeout: 60000 },
    async (t) => {
      const page = await openHarness({ nativeHls: false });
      await page.evaluate(() => window.vlmHarness.press());
      await waitFor(async () => (await harness(page, "state")).status === "live", {
        limitMs: 30000,
        what: "status live",
      });
      await expectAudioAdvances(page);
      const level = (ms) => page.evaluate((span) => window.vlmHarness.analyserLevel(span), ms);
      const full = await level(1500);
      await page.evaluate(() => window.vlmHarness.setVolume(0.25));
      const quarter = await level(1500);
      const ratio = quarter / full;
      t.diagnostic(`${engine.label}: analyser level ${full} at volume 1, ${quarter} at 0.25`);
      const [low, high] = EXPECTED.levelAtQuarterVolume;
      assert.ok(full > 0.01, `${engine.label}: the analyser read no sound (${full})`);
      assert.ok(
        ratio >= low && ratio <= high,
        `${engine.label}: at volume 0.25 the graph's source read ${ratio.toFixed(2)} of its ` +
          `level at 1, expected ${low} to ${high}`,
      );
    },
  );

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
      const where = async (moment) =>
        `${engine.label}, ${moment}: ${(await ui.audio()).count} audio elements, ` +
        `status "${(await ui.statusText()).trim()}"`;
      for (let cycle = 0; cycle < 20; cycle += 1) {
        await ui.press();
        await page.waitForTimeout(pauses[cycle % pauses.length]);
        if ((await ui.audio()).count > 1) assert.fail(await where(`cycle ${cycle} while playing`));
        await ui.press();
        if ((await ui.audio()).count > 1) assert.fail(await where(`cycle ${cycle} after stop`));
      }
      await waitFor(async () => (await ui.audio()).count === 0, {
        limitMs: 5000,
        what: "the last element to go",
      }).catch(async () => assert.fail(await where("after twenty cycles")));
      if (!(await ui.statusText()).includes("ON AIR")) assert.fail(await where("after the cycles"));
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
