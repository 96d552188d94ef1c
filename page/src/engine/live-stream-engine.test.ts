import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HLS_STREAM_URL, MP3_STREAM_URL } from "../config/page-config";
import { fallbackNextTrack, fallbackTrack, type NowPlayingState } from "../now-playing/track";
import {
  HLS_CONFIG,
  RECOVERED_AFTER_MS,
  WARN_ANALYSIS_UNAVAILABLE,
  WARN_HLS_TO_MP3,
  WARN_NATIVE_TO_HLSJS,
  WARN_MEDIA_RESET,
  WARN_OUTPUT_STOPPED,
  WARN_PLAYBACK_FAILED,
} from "./live-stream-constants";
import { createLiveStreamEngine, type LiveStreamEngine } from "./live-stream-engine";
import { FakeAudio, FakeHls, FakeWorld, type SourceBehaviour } from "../testing/live-stream-fakes";
import { LIVE_STREAM_ERROR } from "./live-stream-types";

let engine: LiveStreamEngine | null = null;

function setup(configure: (world: FakeWorld) => void = () => {}) {
  const world = new FakeWorld();
  configure(world);
  engine = createLiveStreamEngine(world.deps());
  const current = engine;
  return { world, engine: current, state: () => current.getState() };
}

const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);

function gaps(times: number[]): number[] {
  return times.slice(1).map((time, index) => time - times[index]);
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  engine?.dispose();
  engine = null;
  vi.useRealTimers();
});

describe("start sequence", () => {
  it("goes live over native HLS once media time advances, with an analyser", async () => {
    const { world, state } = setup();
    state().toggle();
    expect(state()).toMatchObject({ status: "connecting", isLoading: true, shouldPlay: true });

    await advance(1000);
    expect(state()).toMatchObject({ status: "live", isPlaying: true, isLoading: false });
    expect(world.element.src).toBe(HLS_STREAM_URL);
    expect(world.element).toMatchObject({ crossOrigin: "anonymous", preload: "auto" });
    expect(world.element.style).toMatchObject({ position: "fixed", opacity: "0" });
    expect(state().analyser).toMatchObject({
      fftSize: 1024,
      smoothingTimeConstant: 0.48,
      minDecibels: -92,
      maxDecibels: -18,
    });
    expect(FakeHls.instances).toHaveLength(0);
  });

  it("hands the frame exactly the thirteen keys", () => {
    const { state } = setup();
    expect(Object.keys(state()).sort()).toEqual(
      [
        "analyser",
        "error",
        "isLoading",
        "isPlaying",
        "nextTrack",
        "refreshMetadata",
        "setVolume",
        "shouldPlay",
        "status",
        "stop",
        "toggle",
        "track",
        "volume",
      ].sort(),
    );
  });

  it("uses hls.js with its configuration when the element cannot play HLS itself", async () => {
    const { world, state } = setup((w) => (w.nativeHls = false));
    state().toggle();
    await advance(1000);
    expect(state().status).toBe("live");
    expect(world.hls.config).toEqual(HLS_CONFIG);
    expect(world.hls.loadedSources).toEqual([HLS_STREAM_URL]);
  });

  it("tries native, then hls.js, then MP3 on the same element", async () => {
    const { world, state } = setup((w) => {
      w.behaviour = { native: "stuck", hlsjs: "stuck", mp3: "plays" };
    });
    state().toggle();
    await advance(12100);
    expect(world.warnings).toEqual([WARN_NATIVE_TO_HLSJS]);
    await advance(12100);
    expect(world.warnings).toEqual([WARN_NATIVE_TO_HLSJS, WARN_HLS_TO_MP3]);
    expect(state().status).toBe("connecting");
    await advance(1000);
    expect(state().status).toBe("live");
    expect(world.elements).toHaveLength(1);
    expect(world.element.playCalls).toEqual(["native", "hlsjs", "mp3"]);
    expect(world.element.src).toBe(MP3_STREAM_URL);
    expect(world.hls.destroyed).toBe(true);
  });

  // Which failures of the HLS paths hand over to the MP3 stream.
  it.each<[string, boolean, Partial<FakeWorld>]>([
    ["no progress", true, { behaviour: { native: "stuck", hlsjs: "stuck", mp3: "plays" } }],
    [
      "source not supported",
      true,
      { nativeHls: false, behaviour: { native: "plays", hlsjs: "unsupported", mp3: "plays" } },
    ],
    ["play() refused", false, { behaviour: { native: "refused", hlsjs: "refused", mp3: "plays" } }],
  ])("%s: MP3 fallback used = %s", async (_name, usesMp3, shape) => {
    const { world, state } = setup((w) => Object.assign(w, shape));
    state().toggle();
    await advance(26000);
    expect(world.elements[0].playCalls.includes("mp3")).toBe(usesMp3);
    if (usesMp3) {
      expect(state().status).toBe("live");
    } else {
      expect(world.warnings).toContain(WARN_PLAYBACK_FAILED);
      expect(state().error).toBe(LIVE_STREAM_ERROR);
    }
  });

  it("fails without trying MP3 when neither native HLS nor hls.js is available", async () => {
    const { world, state } = setup((w) => (w.nativeHls = false));
    FakeHls.supported = false;
    state().toggle();
    await advance(10);
    expect(state()).toMatchObject({ status: "reconnecting", error: LIVE_STREAM_ERROR });
    expect(world.element.playCalls).toEqual([]);
  });

  // A play() that never settles (hls.js on a missing playlist in Chromium) must not leave
  // the engine connecting for ever.
  it.each<[string, Record<"native" | "hlsjs" | "mp3", SourceBehaviour>, string]>([
    [
      "MP3 rescues the attempt",
      { native: "never-settles", hlsjs: "never-settles", mp3: "plays" },
      "live",
    ],
    [
      "the ladder takes over",
      { native: "never-settles", hlsjs: "never-settles", mp3: "never-settles" },
      "reconnecting",
    ],
  ])("never-settling play(): %s", async (_name, behaviour, finalStatus) => {
    const { world, state } = setup((w) => (w.behaviour = behaviour));
    state().toggle();
    await advance(36500);
    expect(state().status).toBe(finalStatus);
    expect(world.element.playCalls).toEqual(["native", "hlsjs", "mp3"]);
    if (finalStatus === "reconnecting") {
      expect(state().error).toBe(LIVE_STREAM_ERROR);
      expect(state().isLoading).toBe(false);
      await advance(1600);
      expect(world.elements).toHaveLength(2);
    }
  });

  it("plays on without analyser when the audio context never resumes", async () => {
    const { world, state } = setup((w) => {
      w.contextStartsSuspended = true;
      w.resumeNeverSettles = true;
    });
    state().toggle();
    await advance(12000);
    expect(world.warnings).toEqual([WARN_ANALYSIS_UNAVAILABLE]);
    expect(world.contexts[0].closed).toBe(true);
    await advance(1000);
    expect(state()).toMatchObject({ status: "live", analyser: null });
    // One retry after success, itself bounded.
    expect(world.contexts).toHaveLength(2);
  });

  it("plays without analyser and without retry where there is no audio context", async () => {
    const { world, state } = setup((w) => (w.hasAudioContext = false));
    state().toggle();
    await advance(1000);
    expect(state()).toMatchObject({ status: "live", analyser: null });
    expect(world.warnings).toEqual([]);
  });
});

describe("the first press", () => {
  function setupWithDeps(configure: (world: FakeWorld) => void) {
    const world = new FakeWorld();
    configure(world);
    const deps = world.deps();
    engine = createLiveStreamEngine(deps);
    const current = engine;
    return { world, deps, state: () => current.getState() };
  }

  it("finds the loader fetched while the page was idle, and fetches it only once", async () => {
    const { world, deps, state } = setupWithDeps((w) => (w.nativeHls = false));
    expect(deps.loadHls).not.toHaveBeenCalled();
    world.runIdle();
    await advance(0);
    expect(deps.loadHls).toHaveBeenCalledTimes(1);
    state().toggle();
    await advance(1000);
    state().stop();
    state().toggle();
    await advance(1000);
    expect(state().status).toBe("live");
    expect(deps.loadHls).toHaveBeenCalledTimes(1);
  });

  it("shares a fetch still under way at the press, and tries again after a failed one", async () => {
    const { world, deps, state } = setupWithDeps((w) => (w.nativeHls = false));
    let finish: (value: typeof FakeHls) => void = () => {};
    vi.mocked(deps.loadHls).mockImplementationOnce(
      () => new Promise((resolve) => (finish = resolve)),
    );
    world.runIdle();
    state().toggle();
    await advance(100);
    expect(state().status).toBe("connecting");
    finish(FakeHls);
    await advance(1000);
    expect(state().status).toBe("live");
    expect(deps.loadHls).toHaveBeenCalledTimes(1);

    engine?.dispose();
    const second = setupWithDeps((w) => (w.nativeHls = false));
    vi.mocked(second.deps.loadHls).mockRejectedValueOnce(new Error("chunk missing"));
    second.world.runIdle();
    await advance(0);
    second.state().toggle();
    await advance(1000);
    expect(second.state().status).toBe("live");
    expect(second.deps.loadHls).toHaveBeenCalledTimes(2);
  });

  it("traces each step of a start once, in order", async () => {
    const { world, state } = setup((w) => (w.nativeHls = false));
    state().toggle();
    await advance(0);
    const { hls } = world;
    for (const event of ["MANIFEST_LOADING", "LEVEL_LOADED", "FRAG_LOADED", "BUFFER_APPENDED"]) {
      const name = FakeHls.Events[event as keyof typeof FakeHls.Events];
      hls.emit(name, {});
      hls.emit(name, {});
    }
    await advance(1000);
    expect(world.steps).toEqual([
      "start",
      "graph built",
      "loader ready",
      "source attached",
      "playlist requested",
      "playlist loaded",
      "first segment loaded",
      "first append",
      "playing",
      "proven",
    ]);
  });

  it("lets a disposed engine's idle task fetch nothing", () => {
    const { world, deps } = setupWithDeps(() => {});
    engine?.dispose();
    world.runIdle();
    expect(world.idleTasks).toEqual([]);
    expect(deps.loadHls).not.toHaveBeenCalled();
  });
});

describe("reconnect ladder", () => {
  const alwaysRefused = (w: FakeWorld) => {
    w.behaviour = { native: "refused", hlsjs: "refused", mp3: "refused" };
  };

  it("waits 1600, 3200, 6200, then 10000 ms between failed attempts", async () => {
    const { world, state } = setup(alwaysRefused);
    state().toggle();
    await advance(40000);
    expect(gaps(world.elements.map((e) => e.createdAt))).toEqual([1600, 3200, 6200, 10000, 10000]);
    expect(state().status).toBe("reconnecting");
  });

  it("shows reconnecting for a start from the timer and connecting again for MP3", async () => {
    const { world, state } = setup(alwaysRefused);
    state().toggle();
    await advance(10);
    world.behaviour = { native: "stuck", hlsjs: "stuck", mp3: "plays" };
    await advance(1600);
    expect(state()).toMatchObject({ status: "reconnecting", error: null, isLoading: true });
    await advance(24200);
    expect(state().status).toBe("connecting");
  });

  it("starts again at 1600 ms after a playing event", async () => {
    const { world, state } = setup(alwaysRefused);
    state().toggle();
    await advance(4900); // two failures: the next wait would be 6200
    world.behaviour = { native: "plays", hlsjs: "plays", mp3: "plays" };
    await advance(6200 + 1000);
    expect(state().status).toBe("live");
    const before = world.elements.length;
    world.element.fire("ended");
    expect(state()).toMatchObject({ status: "reconnecting", isPlaying: false });
    await advance(1599);
    expect(world.elements).toHaveLength(before);
    await advance(1);
    expect(world.elements).toHaveLength(before + 1);
  });

  it("starts again at 1600 ms after stop", async () => {
    const { world, state } = setup(alwaysRefused);
    state().toggle();
    await advance(4900);
    state().stop();
    expect(state()).toMatchObject({ status: "idle", error: LIVE_STREAM_ERROR });
    state().toggle();
    expect(state()).toMatchObject({ status: "connecting", error: null });
    await advance(10);
    const failedAt = world.element.createdAt;
    await advance(1600);
    expect(world.element.createdAt - failedAt).toBe(1600);
  });

  it("never lets repeated triggers postpone a pending reconnect", async () => {
    const { world, state } = setup();
    state().toggle();
    await advance(1000);
    const playing = world.element;
    playing.fire("ended");
    // The old attempt keeps reporting trouble while the reconnect is pending.
    for (let i = 0; i < 5; i += 1) {
      await advance(300);
      playing.fire("ended");
      playing.fire("error");
    }
    await advance(100);
    expect(world.elements).toHaveLength(2);
    expect(world.element.createdAt - 1000).toBe(1600);
  });

  // A stream whose media time stops is silence, whatever the element claims: while the status
  // says live the listener sees the truth within seconds, while buffering after the stall delay.
  it.each<[string, (element: FakeAudio) => void, number, number]>([
    ["frozen while live, claiming enough data", (e) => e.freezeClaimingData(), 4900, 6100],
    ["frozen while live, below future data", (e) => e.freeze(), 4900, 6100],
    [
      "frozen while buffering, claiming enough data",
      (e) => {
        e.fire("waiting");
        e.freezeClaimingData();
      },
      17000,
      19100,
    ],
    ["buffering while the loader jumps over a hole", (e) => e.waitOverHole(), 17000, 19100],
  ])("%s: reconnects", async (_name, stopOutput, stillLiveAt, reconnectingBy) => {
    const { world, state } = setup();
    state().toggle();
    await advance(1000);
    const frozen = world.element;
    stopOutput(frozen);
    await advance(stillLiveAt);
    expect(state()).toMatchObject({ isPlaying: true, shouldPlay: true });
    expect(world.elements).toHaveLength(1);
    await advance(reconnectingBy - stillLiveAt);
    expect(state()).toMatchObject({ status: "reconnecting", isPlaying: false });
    await advance(1600 + 1000);
    expect(state().status).toBe("live");
    expect(world.elements).toHaveLength(2);
    expect(frozen.removed).toBe(true);
  });

  it("tries to resume an audio context that stopped, and reconnects if it stays down", async () => {
    const { world, state } = setup((w) => (w.resumeNeverSettles = true));
    state().toggle();
    await advance(1000);
    const context = world.contexts[0];
    context.state = "suspended";
    await advance(1000);
    expect(context.resumeCalls).toBe(1);
    await advance(3900);
    expect(state().status).toBe("live");
    await advance(1100);
    expect(state().status).toBe("reconnecting");
    expect(world.warnings).toContain(WARN_OUTPUT_STOPPED);
  });

  it("reconnects when the graph goes silent while media time moves, even when turned down", async () => {
    const { world, state } = setup();
    state().toggle();
    await advance(1000);
    state().setVolume(0.05); // the analyser reads the stream before the volume
    await advance(10000);
    expect(state().status).toBe("live");
    world.graphSilent = true;
    await advance(4500);
    expect(state().status).toBe("live");
    await advance(3000);
    expect(state().status).toBe("reconnecting");
    expect(world.element.currentTime).toBeGreaterThan(15);
  });

  it("keeps the sound that returns after a silent stretch of buffering", async () => {
    const { world, state } = setup();
    state().toggle();
    await advance(1000);
    world.graphSilent = true;
    world.element.cut();
    await advance(10000);
    expect(state().status).toBe("buffering");
    world.element.resumeDelivery();
    await advance(1500); // the first samples after `playing` are still the silence
    world.graphSilent = false;
    await advance(10000);
    expect(state().status).toBe("live");
    expect(world.elements).toHaveLength(1);
    expect(world.warnings).toEqual([]);
  });

  it("keeps a muted stream live where the element's volume already silences the graph", async () => {
    const { world, state } = setup((w) => (w.sourceFollowsElementVolume = true));
    state().toggle();
    await advance(1000);
    state().setVolume(0);
    await advance(20000);
    expect(state().status).toBe("live");
    expect(world.elements).toHaveLength(1);
    expect(world.warnings).toEqual([]);
  });

  it("keeps playing when the stopped audio context comes back", async () => {
    const { world, state } = setup();
    state().toggle();
    await advance(1000);
    world.contexts[0].state = "suspended"; // the fake's resume() brings it back at once
    await advance(10000);
    expect(state().status).toBe("live");
    expect(world.elements).toHaveLength(1);
    expect(world.warnings).toEqual([]);
  });

  it("leaves a stream that only buffers to the stall timer, showing no false movement", async () => {
    const { world, state } = setup();
    state().toggle();
    await advance(1000);
    world.element.cut();
    await advance(10000);
    expect(state()).toMatchObject({ status: "buffering", isPlaying: true });
    expect(world.warnings).toEqual([]);
  });

  it("reconnects through the stall timer after a cut mid-play and recovers", async () => {
    const { world, state } = setup();
    state().toggle();
    await advance(1000);
    world.element.cut();
    expect(state()).toMatchObject({ status: "buffering", isPlaying: true });
    await advance(17999);
    expect(state().status).toBe("buffering");
    await advance(1);
    expect(state()).toMatchObject({ status: "reconnecting", isPlaying: false });
    await advance(1600 + 1000);
    expect(state().status).toBe("live");
    expect(world.attached.size).toBe(1);
  });
});

describe("loader errors and the recovery budget", () => {
  async function playingOverHlsJs() {
    const setupResult = setup((w) => (w.nativeHls = false));
    setupResult.state().toggle();
    await advance(1000);
    expect(setupResult.state().status).toBe("live");
    return setupResult;
  }
  const stall = { details: "bufferStalledError", fatal: false };

  it("tolerates five stalls and reconnects on the sixth", async () => {
    const { world, state } = await playingOverHlsJs();
    for (let i = 0; i < 5; i += 1) world.hls.emit(FakeHls.Events.ERROR, stall);
    expect(state().status).toBe("live");
    world.hls.emit(FakeHls.Events.ERROR, { details: "bufferNudgeOnStall", fatal: false });
    expect(state().status).toBe("reconnecting");
  });

  it("opens a new window for a stall more than 45000 ms after the window began", async () => {
    const { world, state } = await playingOverHlsJs();
    for (let i = 0; i < 5; i += 1) world.hls.emit(FakeHls.Events.ERROR, stall);
    await advance(45001);
    world.hls.emit(FakeHls.Events.ERROR, stall);
    expect(state().status).toBe("live");
  });

  // WebKitGTK's media source drops every append after a stream discontinuity: a fresh media
  // source gets past it in seconds, and one that does not play soon leads to a reconnect well
  // before the stall delay would.
  it.each<[string, (w: FakeWorld) => void, number, string]>([
    [
      "stuck below future data, a fresh source too",
      (w) => ((w.behaviour.hlsjs = "stuck"), w.element.cut()),
      1,
      "reconnecting",
    ],
    [
      "only late: data comes within the delay",
      (w) => (w.element.cut(), setTimeout(() => w.element.resumeDelivery(), 2000)),
      0,
      "live",
    ],
  ])(
    "buffering on hls.js, %s: resets the media source %i times",
    async (_name, stall, resets, statusBy9s) => {
      const { world, state } = await playingOverHlsJs();
      stall(world);
      await advance(2900);
      expect(world.hls.recoverCalls).toBe(0);
      await advance(6200);
      expect(world.hls.recoverCalls).toBe(resets);
      expect(state().status).toBe(statusBy9s);
      expect(world.elements).toHaveLength(1);
      expect(world.warnings.includes(WARN_MEDIA_RESET)).toBe(resets > 0);
    },
  );

  // At a discontinuity WebKitGTK's media source can keep nothing of the appends after it;
  // hls.js reports each such append. Once the element has played what was kept, waiting the
  // delay for late data only prolongs the silence (3 s at every wrap of the demo station's
  // loop), so the reset comes as soon as the element waits. A fragment kept after the report
  // means data flows again, and a stall is then given the usual time.
  const lost = { type: "mediaError", details: "bufferAppendNoProgress", fatal: false };
  it.each<[string, (w: FakeWorld) => void, number]>([
    [
      "reported while the kept data still plays: reset as soon as the element waits",
      (w) => {
        w.hls.emit(FakeHls.Events.ERROR, { ...lost, frag: { sn: 30 } });
        w.hls.emit(FakeHls.Events.FRAG_BUFFERED, { frag: { sn: 30 } });
        w.hls.emit(FakeHls.Events.ERROR, { ...lost, frag: { sn: 31 } });
        w.hls.emit(FakeHls.Events.FRAG_BUFFERED, { frag: { sn: 31 } });
        w.element.cut();
      },
      1,
    ],
    [
      "reported once the element waits: reset at the report",
      (w) => {
        w.element.cut();
        setTimeout(() => w.hls.emit(FakeHls.Events.ERROR, { ...lost, frag: { sn: 30 } }), 800);
      },
      1,
    ],
    [
      "followed by a fragment that was kept: the usual delay",
      (w) => {
        w.hls.emit(FakeHls.Events.ERROR, { ...lost, frag: { sn: 30 } });
        w.hls.emit(FakeHls.Events.FRAG_BUFFERED, { frag: { sn: 30 } });
        w.hls.emit(FakeHls.Events.FRAG_BUFFERED, { frag: { sn: 31 } });
        w.element.cut();
      },
      0,
    ],
  ])("an append the media source dropped, %s", async (_name, stall, resets) => {
    const { world, state } = await playingOverHlsJs();
    stall(world);
    await advance(1000);
    expect(world.hls.recoverCalls).toBe(resets);
    expect(world.warnings.includes(WARN_MEDIA_RESET)).toBe(resets > 0);
    world.element.resumeDelivery(); // the fresh source plays, or the late data came
    await advance(1000);
    expect(state().status).toBe("live");
    expect(world.elements).toHaveLength(1);
  });

  it("a dropped append is forgotten once the media source is reset", async () => {
    const { world } = await playingOverHlsJs();
    world.hls.emit(FakeHls.Events.ERROR, { ...lost, frag: { sn: 30 } });
    world.element.cut();
    await advance(500);
    expect(world.hls.recoverCalls).toBe(1);
    world.element.resumeDelivery();
    await advance(RECOVERED_AFTER_MS + 500);
    world.element.cut(); // a later stall of the fresh source waits for late data as usual
    await advance(2900);
    expect(world.hls.recoverCalls).toBe(1);
    await advance(200);
    expect(world.hls.recoverCalls).toBe(2);
  });

  // After a fault the sound may come back for a moment and stall again, over and over. Such
  // moments must not restart the stretch of buffering, or its media reset and its limits never
  // come; sound that comes back for good must not be torn down by the stretch it ended.
  it("a stream that keeps stalling after moments of sound is reset, then reconnected", async () => {
    const { world, state } = await playingOverHlsJs();
    const flapping = world.element;
    world.hls.emit(FakeHls.Events.ERROR, { type: "networkError", fatal: true });
    flapping.cut();
    flapping.flap(400, 1000);
    await advance(3500); // reset at the first stall once 3 s of the stretch have passed
    expect(world.hls.recoverCalls).toBe(1);
    await advance(5500); // the fresh source has not played on 5 s after the reset
    expect(state().status).toBe("reconnecting");
    await advance(2000); // the ladder's first rung; moments of sound do not call it off
    expect(world.elements).toHaveLength(2);
    expect(flapping.removed).toBe(true);
    expect(world.warnings).toContain(WARN_OUTPUT_STOPPED);
    await advance(1000);
    expect(state().status).toBe("live");
  });

  it("sound that comes back for good after a moment of it ends the stretch of buffering", async () => {
    const { world, state } = await playingOverHlsJs();
    const element = world.element;
    element.cut();
    await advance(2000);
    element.resumeDelivery();
    await advance(400);
    element.cut();
    await advance(300);
    element.resumeDelivery(); // for good, before the media reset is due
    await advance(20000);
    expect(state().status).toBe("live");
    element.cut(); // a new stretch, with its own delays: data that is late by 2 s is kept
    await advance(2000);
    element.resumeDelivery();
    await advance(20000);
    expect(state().status).toBe("live");
    expect(world.hls.recoverCalls).toBe(0);
    expect(world.elements).toHaveLength(1);
    expect(world.warnings).toEqual([]);
  });

  it("ignores other non-fatal errors", async () => {
    const { world, state } = await playingOverHlsJs();
    for (let i = 0; i < 8; i += 1) {
      world.hls.emit(FakeHls.Events.ERROR, { details: "fragLoadError", fatal: false });
    }
    expect(state().status).toBe("live");
  });

  it("restarts loading or recovers within budget, reconnects beyond it", async () => {
    const { world, state } = await playingOverHlsJs();
    const hls = world.hls;
    hls.emit(FakeHls.Events.ERROR, { type: "networkError", fatal: true });
    hls.emit(FakeHls.Events.ERROR, { type: "mediaError", fatal: true });
    expect([hls.startLoadCalls, hls.recoverCalls, state().status]).toEqual([1, 1, "live"]);
    for (let i = 0; i < 3; i += 1)
      hls.emit(FakeHls.Events.ERROR, { type: "networkError", fatal: true });
    expect([hls.startLoadCalls, state().status]).toEqual([4, "live"]);
    hls.emit(FakeHls.Events.ERROR, { type: "networkError", fatal: true });
    expect([hls.startLoadCalls, state().status]).toEqual([4, "reconnecting"]);
  });

  it("reconnects on a fatal error of another type at once", async () => {
    const { world, state } = await playingOverHlsJs();
    world.hls.emit(FakeHls.Events.ERROR, { type: "otherError", fatal: true });
    expect(state().status).toBe("reconnecting");
  });
});

describe("stop, teardown and superseded attempts", () => {
  it("toggle while connecting stops and leaves nothing behind", async () => {
    const { world, state } = setup((w) => (w.nativeHls = false));
    state().toggle();
    await advance(0);
    state().toggle();
    expect(state()).toMatchObject({ status: "idle", shouldPlay: false, isLoading: false });
    await advance(30000);
    expect(state().status).toBe("idle");
    expect(world.attached.size).toBe(0);
    expect(FakeHls.instances.every((hls) => hls.destroyed)).toBe(true);
    expect(world.contexts.every((context) => context.closed)).toBe(true);
    expect(vi.getTimerCount()).toBe(1); // only the now-playing refresh
  });

  it("a superseded attempt touches nothing when its play() finally answers", async () => {
    const { world, state } = setup((w) => (w.behaviour.native = "deferred"));
    state().toggle();
    await advance(100);
    const abandoned = world.element;
    state().stop();
    world.behaviour.native = "plays";
    state().toggle();
    await advance(1000);
    expect(state().status).toBe("live");

    abandoned.resolvePlay();
    await advance(30000);
    expect(state()).toMatchObject({ status: "live", error: null });
    expect(abandoned.playCalls).toEqual(["native"]);
    expect(world.elements).toHaveLength(2);
    expect(world.warnings).toEqual([]);
  });

  it("a graph whose resume answers after stop closes its context and publishes nothing", async () => {
    const { world, state } = setup((w) => {
      w.contextStartsSuspended = true;
      w.resumeNeverSettles = true;
    });
    state().toggle();
    await advance(100);
    state().stop();
    world.contexts[0].finishResume();
    await advance(100);
    expect(world.contexts[0].closed).toBe(true);
    expect(state()).toMatchObject({ analyser: null, status: "idle" });
    expect(world.contexts[0].source).toBeNull();
  });

  it("stop releases the element, the loader and the audio graph", async () => {
    const { world, state } = setup((w) => (w.nativeHls = false));
    state().toggle();
    await advance(1000);
    const [element, hls, context] = [world.element, world.hls, world.contexts[0]];
    state().stop();
    expect(element).toMatchObject({ removed: true, paused: true, src: "" });
    expect(hls.destroyed).toBe(true);
    expect(context.closed).toBe(true);
    expect(context.source?.disconnected).toBe(true);
    expect(state()).toMatchObject({ analyser: null, isPlaying: false, status: "idle" });
  });

  it("twenty play/stop cycles leave no element behind", async () => {
    const { world, state } = setup();
    for (let i = 0; i < 20; i += 1) {
      state().toggle();
      await advance(i % 2 === 0 ? 50 : 1000);
      state().toggle();
    }
    expect(world.attached.size).toBe(0);
    expect(world.contexts.filter((context) => !context.closed)).toHaveLength(0);
  });

  it("dispose cancels every timer", async () => {
    const { state, engine: created } = setup();
    state().toggle();
    await advance(1000);
    created.dispose();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("errors and volume", () => {
  it("a media error on the MP3 path shows the error line and reconnects", async () => {
    const { world, state } = setup((w) => {
      w.behaviour = { native: "stuck", hlsjs: "stuck", mp3: "plays" };
    });
    state().toggle();
    await advance(26000);
    world.element.error = { code: 2 };
    world.element.fire("error");
    expect(state()).toMatchObject({ status: "reconnecting", error: LIVE_STREAM_ERROR });
  });

  it("ignores an unsupported-source error event on the HLS paths", async () => {
    const { world, state } = setup();
    state().toggle();
    await advance(1000);
    world.element.error = { code: 4 };
    world.element.fire("error");
    expect(state()).toMatchObject({ status: "live", error: null });
  });

  it("carries the volume to the element and the graph's gain, at once and into later attempts", async () => {
    const { world, state } = setup();
    expect(state().volume).toBe(0.72);
    state().toggle();
    await advance(1000);
    const context = world.contexts[0];
    // element -> analyser -> gain -> speakers: the analyser reads the stream, not the volume.
    expect(context.source?.connected).toEqual([context.analyser]);
    expect(context.analyser?.connected).toEqual([context.gain]);
    expect(context.gain?.connected).toEqual([context.destination]);
    expect([world.element.volume, context.gain?.gain.value]).toEqual([0.72, 0.72]);

    state().setVolume(0.25);
    expect([world.element.volume, context.gain?.gain.value]).toEqual([0.25, 0.25]);
    state().setVolume(0);
    expect(context.gain?.gain.value).toBe(0);
    state().setVolume((current) => current + 0.2);
    expect(state().volume).toBeCloseTo(0.2);

    world.element.fire("ended");
    await advance(1600);
    expect(world.elements).toHaveLength(2);
    expect(world.element.volume).toBeCloseTo(0.2);
    expect(world.contexts[1].gain?.gain.value).toBeCloseTo(0.2);
    expect(context.gain?.disconnected).toBe(true);
  });
});

describe("what the listener sees while a reconnect is pending", () => {
  it("a fallback that plays cancels the reconnect its attempt asked for earlier", async () => {
    const { world, state } = setup((w) => (w.behaviour = { ...w.behaviour, native: "stuck" }));
    state().toggle();
    await advance(11900);
    world.element.error = { code: 2 };
    world.element.fire("error"); // reconnect pending for 1600 ms
    expect(state().status).toBe("reconnecting");
    await advance(1000); // native gives up at 12000 ms, hls.js plays
    expect(state()).toMatchObject({ status: "live", isPlaying: true });
    await advance(10000);
    expect(state().status).toBe("live");
    expect(world.elements).toHaveLength(1);
    expect(world.element.playCalls).toEqual(["native", "hlsjs"]);
  });

  it("a waiting element never reads as buffering (LIVE) unless it was playing", async () => {
    const { world, state } = setup((w) => (w.behaviour.native = "deferred"));
    state().toggle();
    await advance(100);
    world.element.fire("waiting");
    expect(state()).toMatchObject({ status: "connecting", isPlaying: false });

    world.element.resolvePlay();
    await advance(1000);
    expect(state().status).toBe("live");
    world.element.fire("ended");
    world.element.fire("waiting");
    expect(state()).toMatchObject({ status: "reconnecting", isPlaying: false });
  });

  it("runs a pending reconnect at once when the network comes back", async () => {
    const { world, state } = setup((w) => {
      w.behaviour = { native: "refused", hlsjs: "refused", mp3: "refused" };
    });
    world.networkReturns(); // nothing pending: nothing happens
    expect(world.elements).toHaveLength(0);
    state().toggle();
    await advance(4900); // three failures: the next wait would be 6200 ms
    expect(world.elements).toHaveLength(3);
    world.behaviour = { native: "plays", hlsjs: "plays", mp3: "plays" };
    world.networkReturns();
    await advance(0);
    expect(world.elements).toHaveLength(4);
    await advance(1000);
    expect(state().status).toBe("live");

    world.networkReturns(); // playing, nothing pending
    state().stop();
    world.networkReturns();
    await advance(10000);
    expect(world.elements).toHaveLength(4);
    expect(state().status).toBe("idle");
  });
});

describe("waking from sleep", () => {
  it("starts a stream the listener wants afresh at once, pending reconnect or not", async () => {
    const { world, engine: created, state } = setup();
    state().toggle();
    await advance(1000);
    const stale = world.element;
    created.resume();
    expect(world.elements).toHaveLength(2);
    expect(stale).toMatchObject({ removed: true, paused: true });
    expect(state()).toMatchObject({ shouldPlay: true, isLoading: true });
    await advance(1000);
    expect(state()).toMatchObject({ status: "live", isPlaying: true });
    expect(world.attached.size).toBe(1);

    world.element.fire("ended"); // a reconnect is now 1600 ms away
    created.resume();
    await advance(0);
    expect(world.elements).toHaveLength(3);
    await advance(5000);
    expect(world.elements).toHaveLength(3); // the pending reconnect did not run as well
    expect(state().status).toBe("live");
  });

  it("leaves a stopped stream alone", async () => {
    const { world, engine: created, state } = setup();
    created.resume(); // never played
    state().toggle();
    await advance(1000);
    state().stop();
    created.resume();
    await advance(10000);
    expect(world.elements).toHaveLength(1);
    expect(world.attached.size).toBe(0);
    expect(state()).toMatchObject({ status: "idle", shouldPlay: false, isPlaying: false });
  });
});

describe("now-playing refresh", () => {
  const reply = (id: string): NowPlayingState => ({
    track: { id, artist: "A", title: `T ${id}` },
    nextTrack: { id: `${id}-next`, artist: "B", title: "N" },
  });

  it("keeps the fallback tracks when the first refresh fails, then the last good ones", async () => {
    const { world, state } = setup();
    await advance(0);
    expect(world.fetchCalls).toBe(1);
    expect(state().track).toEqual(fallbackTrack());
    expect(state().nextTrack).toEqual(fallbackNextTrack());

    world.nowPlaying = async () => reply("one");
    await advance(25000);
    expect(state().track.id).toBe("one");
    world.nowPlaying = async () => Promise.reject("Now playing request failed: 503");
    await advance(25000);
    expect(world.fetchCalls).toBe(3);
    expect(state().track.id).toBe("one");
  });

  it("refreshes once more after each successful start", async () => {
    const { world, state } = setup();
    await advance(0);
    state().toggle();
    await advance(1000);
    expect(world.fetchCalls).toBe(2);
  });

  it("never lets an older answer replace a newer one", async () => {
    const answers: Array<(state: NowPlayingState) => void> = [];
    const { world, state } = setup((w) => {
      w.nowPlaying = () => new Promise((resolve) => answers.push(resolve));
    });
    void state().refreshMetadata();
    answers[1](reply("new"));
    answers[0](reply("old"));
    await advance(0);
    expect(state().track.id).toBe("new");
    expect(world.fetchCalls).toBe(2);
  });
});
