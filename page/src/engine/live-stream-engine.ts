// The live stream engine: one hidden audio element at a time, fed by the web view's own HLS
// playback, by hls.js, or by the MP3 stream; success only once media time really advances;
// a watchdog, a stall timer and a reconnect ladder keep the stream alive for as long as the
// listener wants it. Plain module, no React: the hook in use-live-stream.ts adapts it.
import { HLS_STREAM_URL, MP3_STREAM_URL } from "../config/page-config";
import { fallbackNextTrack, fallbackTrack } from "../now-playing/track";
import { AttemptScope, Superseded, callAsync } from "./attempt-scope";
import { continueStretch, soundReturned, type BufferingStretch } from "./buffering-stretch";
import type {
  AnalyserLike,
  AudioContextLike,
  EngineDeps,
  GainNodeLike,
  HlsConstructorLike,
  HlsErrorData,
  HlsLike,
  MediaElementLike,
  SourceNodeLike,
  TimerHandle,
} from "./engine-deps";
import {
  ANALYSER_SETTINGS,
  APPEND_LOST_DETAIL,
  AUDIO_CONTEXT_NOT_RUNNING,
  BUFFERING_TOO_LONG,
  HAVE_FUTURE_DATA,
  HLS_CONFIG,
  HLS_MIME_TYPES,
  HLS_UNSUPPORTED,
  MEDIA_ELEMENT_ERROR,
  MEDIA_ERR_SRC_NOT_SUPPORTED,
  MEDIA_RESET_DELAY_MS,
  NO_PROGRESS,
  PROGRESS_LIMIT_MS,
  RECONNECT_LADDER_MS,
  SILENCE_LIMIT_MS,
  STALL_DELAY_MS,
  WARN_ANALYSIS_RETRY_FAILED,
  WARN_ANALYSIS_UNAVAILABLE,
  WARN_HLS_TO_MP3,
  WARN_MEDIA_RESET,
  WARN_NATIVE_TO_HLSJS,
  WARN_OUTPUT_STOPPED,
  WARN_PLAYBACK_FAILED,
  WATCHDOG_PERIOD_MS,
  WATCHDOG_STEP_S,
} from "./live-stream-constants";
import { DEFAULT_VOLUME, LIVE_STREAM_ERROR, type LiveStreamState } from "./live-stream-types";
import { NowPlayingPoll, keepSameTrack } from "./now-playing-poll";
import { OutputCheck } from "./output-check";
import { proveProgress } from "./progress-proof";
import { RecoveryBudget } from "./recovery-budget";
import { OnceTrace } from "./start-trace";
import { connectThroughVolume, setGraphVolume } from "./volume-graph";

/** How an attempt feeds its element. */
export type StreamPath = "native" | "hls" | "direct";

interface Attempt {
  readonly generation: number;
  readonly element: MediaElementLike;
  readonly scope: AttemptScope;
  readonly detachHandlers: AbortController;
  readonly trace: OnceTrace;
  path: StreamPath;
  graphBuilt: boolean;
  // Whether the element has fired `playing` in this attempt.
  hasPlayed: boolean;
}

type Operations = "refreshMetadata" | "setVolume" | "stop" | "toggle";
type PublishedValues = Omit<LiveStreamState, Operations>;

const STALL_EVENTS = ["stalled", "emptied", "abort"] as const;
const PROGRESS_EVENTS = ["progress", "timeupdate"] as const;
const LOADER_STALL_DETAILS = new Set(["bufferStalledError", "bufferNudgeOnStall"]);

function closeQuietly(context: AudioContextLike): Promise<void> {
  return callAsync(() => context.close()).catch(() => undefined);
}

export class LiveStreamEngine {
  private values: PublishedValues = {
    analyser: null,
    error: null,
    isLoading: false,
    isPlaying: false,
    nextTrack: fallbackNextTrack(),
    shouldPlay: false,
    status: "idle",
    track: fallbackTrack(),
    volume: DEFAULT_VOLUME,
  };
  private state: LiveStreamState;
  private readonly listeners = new Set<() => void>();

  private shouldPlay = false;
  private reconnectIndex = 0;
  private generation = 0;
  private attempt: Attempt | null = null;
  private audioContext: AudioContextLike | null = null;
  private sourceNode: SourceNodeLike | null = null;
  private gainNode: GainNodeLike | null = null;
  private hls: HlsLike | null = null;
  private hlsConstructor: HlsConstructorLike | null = null;
  // The loader's module while it is being fetched (null before, and again after a failure).
  private hlsLoading: Promise<HlsConstructorLike> | null = null;
  private cancelIdleTask: (() => void) | null = null;
  private reconnectTimer: TimerHandle | null = null;
  private stallTimer: TimerHandle | null = null;
  private watchdogTimer: TimerHandle | null = null;
  private mediaResetTimer: TimerHandle | null = null;
  // Whether the pending reconnect gives up an attempt that had played (see `playing`).
  private reconnectAfterPlay = false;
  private progressMark = { checkedAt: 0, currentTime: 0 };
  private stretch: BufferingStretch | null = null;
  // The fragment whose append the media source kept nothing of (hls.js says so), until a later
  // fragment is kept or the media source is replaced.
  private lostAppend: { readonly sn: number | string | undefined } | null = null;
  private readonly budget = new RecoveryBudget();
  private readonly output: OutputCheck;
  private readonly nowPlaying: NowPlayingPoll;
  private disposed = false;
  private readonly stopWatchingNetwork: () => void;

  constructor(private readonly deps: EngineDeps) {
    this.output = new OutputCheck(deps.clock);
    this.nowPlaying = new NowPlayingPoll(deps.clock, deps.fetchNowPlaying, (tracks) =>
      this.publish({
        track: keepSameTrack(this.values.track, tracks.track),
        nextTrack: keepSameTrack(this.values.nextTrack, tracks.nextTrack),
      }),
    );
    this.refreshMetadata = this.nowPlaying.refresh;
    this.state = this.buildState();
    this.stopWatchingNetwork = deps.onNetworkReturn(() => this.onNetworkReturn());
  }

  /** The object the frame renders from; a new one after every change. */
  getState(): LiveStreamState {
    return this.state;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Fetches now-playing data at once and then on its period, for the engine's whole life. */
  startMetadataRefresh(): void {
    if (this.disposed) return;
    this.nowPlaying.start();
  }

  /**
   * Fetches and compiles the loader's module at the page's next idle moment, so the first
   * press does not wait for it. Nothing keeps running once it is loaded.
   */
  prepareLoaderWhenIdle(): void {
    if (this.disposed || this.cancelIdleTask !== null || this.hlsConstructor !== null) return;
    this.cancelIdleTask = this.deps.whenIdle(() => {
      if (this.disposed) return;
      this.fetchLoader().catch(() => {}); // the first attempt that needs it tries again
    });
  }

  /** Ends the engine: no timer, element, loader or audio context survives. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.cancelIdleTask?.();
    this.nowPlaying.stop();
    this.stopWatchingNetwork();
    this.shouldPlay = false;
    this.teardown();
    this.listeners.clear();
  }

  readonly toggle = (): void => {
    if (this.shouldPlay || this.values.isPlaying) this.stop();
    else void this.start();
  };

  readonly stop = (): void => {
    this.shouldPlay = false;
    this.reconnectIndex = 0;
    this.teardown();
    this.publish({ shouldPlay: false, isLoading: false, isPlaying: false, status: "idle" });
  };

  /**
   * The machine woke from sleep: whatever the stream was doing is stale, so a stream the
   * listener wants starts afresh at once instead of waiting for the checks to notice silence.
   */
  resume(): void {
    if (this.disposed || !this.shouldPlay) return;
    void this.start();
  }

  readonly setVolume = (value: number | ((current: number) => number)): void => {
    const next = typeof value === "function" ? value(this.values.volume) : value;
    if (this.attempt) this.attempt.element.volume = next;
    if (this.gainNode) setGraphVolume(this.gainNode, next);
    this.publish({ volume: next });
  };

  /** Fetches now-playing data once, outside the period. */
  readonly refreshMetadata: () => Promise<void>;

  // ---- start sequence ----

  private async start(): Promise<void> {
    if (this.disposed) return;
    this.deps.trace.step("start");
    this.shouldPlay = true;
    this.cancelReconnectTimer();
    this.publish({
      shouldPlay: true,
      error: null,
      isLoading: true,
      status: this.reconnectIndex > 0 ? "reconnecting" : "connecting",
    });
    let attempt: Attempt | null = null;
    try {
      this.teardown();
      attempt = this.createAttempt();
      await this.runAttempt(attempt);
    } catch (failure) {
      if (!this.isStillCurrent(attempt)) return;
      this.deps.logger.warn(WARN_PLAYBACK_FAILED, failure);
      this.publish({ error: LIVE_STREAM_ERROR });
      this.scheduleReconnect();
    } finally {
      if (this.isStillCurrent(attempt)) this.publish({ isLoading: false });
    }
  }

  private createAttempt(): Attempt {
    const element = this.deps.document.createAudioElement();
    this.generation += 1;
    const attempt: Attempt = {
      generation: this.generation,
      element,
      scope: new AttemptScope(this.deps.clock),
      detachHandlers: new AbortController(),
      trace: new OnceTrace(this.deps.trace),
      path: "hls",
      graphBuilt: false,
      hasPlayed: false,
    };
    this.attempt = attempt;
    element.crossOrigin = "anonymous";
    element.preload = "auto";
    element.style.position = "fixed";
    element.style.width = "1px";
    element.style.height = "1px";
    element.style.opacity = "0";
    element.style.pointerEvents = "none";
    element.volume = this.values.volume;
    this.deps.document.appendToBody(element);

    this.progressMark = { checkedAt: this.deps.clock.now(), currentTime: element.currentTime };
    this.budget.reset();
    this.stretch = null;
    this.startWatchdog(attempt);
    this.startOutputCheck(attempt);
    this.installMediaHandlers(attempt);
    return attempt;
  }

  private async runAttempt(attempt: Attempt): Promise<void> {
    try {
      await this.buildGraph(attempt);
    } catch (failure) {
      this.ensureCurrent(attempt);
      this.deps.logger.warn(WARN_ANALYSIS_UNAVAILABLE, failure);
      this.publish({ analyser: null });
    }

    const attached = await this.attachSource(attempt, true);
    attempt.path = attached === "hlsjs" ? "hls" : "native";

    let failure: unknown = null;
    try {
      await this.playAndProve(attempt);
      attempt.trace.step("proven");
    } catch (caught) {
      this.ensureCurrent(attempt);
      failure = caught;
    }

    if (failure !== null && attempt.path === "native" && (await this.loaderSupported(attempt))) {
      attempt.path = "hls";
      this.deps.logger.warn(WARN_NATIVE_TO_HLSJS, failure);
      this.dropSource(attempt.element);
      try {
        await this.attachSource(attempt, false);
        await this.playAndProve(attempt);
        failure = null;
      } catch (caught) {
        this.ensureCurrent(attempt);
        failure = caught;
      }
    }

    if (failure !== null) {
      if (!this.qualifiesForMp3(attempt.element, failure)) throw failure;
      attempt.path = "direct";
      this.deps.logger.warn(WARN_HLS_TO_MP3, failure);
      await this.playMp3(attempt);
    }

    if (!attempt.graphBuilt) {
      this.buildGraph(attempt).catch((retryFailure) => {
        if (this.isCurrent(attempt))
          this.deps.logger.warn(WARN_ANALYSIS_RETRY_FAILED, retryFailure);
      });
    }
    void this.refreshMetadata();
  }

  private qualifiesForMp3(element: MediaElementLike, failure: unknown): boolean {
    if (element.error?.code === MEDIA_ERR_SRC_NOT_SUPPORTED) return true;
    const message = failure instanceof Error ? failure.message : null;
    return message === NO_PROGRESS || message === MEDIA_ELEMENT_ERROR;
  }

  private async playAndProve(attempt: Attempt): Promise<void> {
    const { element, scope } = attempt;
    await scope.within(
      callAsync(() => element.play()),
      PROGRESS_LIMIT_MS,
    );
    this.ensureCurrent(attempt);
    const context = this.audioContext;
    if (context && context.state === "suspended") {
      await scope.within(
        callAsync(() => context.resume()),
        PROGRESS_LIMIT_MS,
      );
      this.ensureCurrent(attempt);
    }
    await proveProgress(element, this.deps.clock, scope);
    this.ensureCurrent(attempt);
  }

  private async playMp3(attempt: Attempt): Promise<void> {
    const { element, scope } = attempt;
    this.destroyLoader();
    this.dropSource(element);
    element.src = MP3_STREAM_URL;
    this.publish({ error: null, status: "connecting" });
    await scope.within(
      callAsync(() => element.play()),
      PROGRESS_LIMIT_MS,
    );
    this.ensureCurrent(attempt);
    await proveProgress(element, this.deps.clock, scope);
    this.ensureCurrent(attempt);
  }

  /** Points the element at the HLS stream: natively when allowed and possible, else hls.js. */
  private async attachSource(attempt: Attempt, preferNative: boolean): Promise<"native" | "hlsjs"> {
    this.destroyLoader();
    const { element } = attempt;
    if (preferNative && HLS_MIME_TYPES.some((type) => element.canPlayType(type) !== "")) {
      element.src = HLS_STREAM_URL;
      element.load();
      attempt.trace.step("source attached");
      return "native";
    }
    const Hls = await this.loadHls(attempt);
    if (!Hls || !Hls.isSupported()) throw new Error(HLS_UNSUPPORTED);
    attempt.trace.step("loader ready");

    const hls = new Hls({ ...HLS_CONFIG });
    this.hls = hls;
    hls.on(Hls.Events.MEDIA_ATTACHED, () => {
      if (this.hls === hls && this.isCurrent(attempt)) hls.loadSource(HLS_STREAM_URL);
    });
    hls.on(Hls.Events.ERROR, (_event, data) => this.onLoaderError(attempt, hls, data));
    hls.on(Hls.Events.FRAG_BUFFERED, (_event, data) => {
      if (this.hls === hls && data.frag?.sn !== this.lostAppend?.sn) this.lostAppend = null;
    });
    this.traceLoader(attempt, hls, Hls);
    hls.attachMedia(element);
    attempt.trace.step("source attached");
    return "hlsjs";
  }

  private async loaderSupported(attempt: Attempt): Promise<boolean> {
    const Hls = await this.loadHls(attempt);
    return Hls !== null && Hls.isSupported();
  }

  private traceLoader(attempt: Attempt, hls: HlsLike, Hls: HlsConstructorLike): void {
    const steps = [
      [Hls.Events.MANIFEST_LOADING, "playlist requested"],
      [Hls.Events.LEVEL_LOADED, "playlist loaded"],
      [Hls.Events.FRAG_LOADED, "first segment loaded"],
      [Hls.Events.BUFFER_APPENDED, "first append"],
    ] as const;
    for (const [event, step] of steps) {
      if (event !== undefined) hls.on(event, () => attempt.trace.step(step));
    }
  }

  /** One fetch of the loader's module, shared by the idle preparation and the attempts. */
  private fetchLoader(): Promise<HlsConstructorLike> {
    if (this.hlsLoading === null) {
      const loading = callAsync(() => this.deps.loadHls());
      this.hlsLoading = loading;
      loading.then(
        (Hls) => {
          this.hlsConstructor ??= Hls;
        },
        () => {
          if (this.hlsLoading === loading) this.hlsLoading = null;
        },
      );
    }
    return this.hlsLoading;
  }

  /** The hls.js module, fetched on first need; null when it cannot be loaded. */
  private async loadHls(attempt: Attempt): Promise<HlsConstructorLike | null> {
    if (this.hlsConstructor === null) {
      try {
        this.hlsConstructor = await attempt.scope.within(this.fetchLoader(), PROGRESS_LIMIT_MS);
      } catch (failure) {
        if (failure instanceof Superseded) throw failure;
        this.hlsConstructor = null;
      }
    }
    this.ensureCurrent(attempt);
    return this.hlsConstructor;
  }

  // ---- audio analysis ----

  private async buildGraph(attempt: Attempt): Promise<void> {
    const createContext = this.deps.createAudioContext;
    if (!createContext) {
      // No Web Audio at all: play without analyser and never retry.
      attempt.graphBuilt = true;
      return;
    }
    let context: AudioContextLike;
    try {
      context = createContext({ latencyHint: "playback" });
    } catch {
      context = createContext();
    }
    try {
      if (context.state === "suspended") {
        await attempt.scope.within(
          callAsync(() => context.resume()),
          PROGRESS_LIMIT_MS,
        );
      }
      this.ensureCurrent(attempt);
      if (context.state !== "running") {
        await attempt.scope.within(closeQuietly(context), PROGRESS_LIMIT_MS).catch(() => {});
        throw new Error(AUDIO_CONTEXT_NOT_RUNNING);
      }
      const source = context.createMediaElementSource(attempt.element);
      const analyser = context.createAnalyser();
      Object.assign(analyser, ANALYSER_SETTINGS);
      source.connect(analyser);
      // The analyser sits before the volume, so the waveform shows the stream itself.
      const gain = connectThroughVolume(context, analyser, this.values.volume);
      this.audioContext = context;
      this.sourceNode = source;
      this.gainNode = gain;
      attempt.graphBuilt = true;
      attempt.trace.step("graph built");
      this.publish({ analyser: analyser as unknown as AnalyserNode });
    } catch (failure) {
      if (this.audioContext !== context) void closeQuietly(context);
      throw failure;
    }
  }

  // ---- media events, loader errors, watchdog ----

  private installMediaHandlers(attempt: Attempt): void {
    const { element } = attempt;
    const on = (type: string, handler: () => void) =>
      element.addEventListener(
        type,
        () => {
          if (this.isCurrent(attempt)) handler();
        },
        { signal: attempt.detachHandlers.signal },
      );

    on("playing", () => {
      attempt.trace.step("playing");
      // An attempt that played and was then given up stays given up: after a fault the
      // element may play for a moment between stalls, and each such moment must not call off
      // the reconnect. One asked for before the first `playing` (an element error during a
      // fallback) must not tear down the stream that now plays.
      if (this.reconnectTimer !== null && this.reconnectAfterPlay) return;
      attempt.hasPlayed = true;
      this.markProgress(attempt);
      this.clearStallTimer();
      this.cancelReconnectTimer();
      const now = this.deps.clock.now();
      this.output.soundReturned(element, now);
      // The stretch of buffering ends only once the sound stays (see `waiting`).
      soundReturned(this.stretch, now);
      this.clearMediaReset();
      this.reconnectIndex = 0;
      this.budget.reset();
      this.publish({ isLoading: false, isPlaying: true, status: "live" });
    });
    on("waiting", () => {
      // "buffering" reads as LIVE; it only describes a stream that was playing. Before the
      // first `playing`, or with a reconnect pending, the status keeps telling the truth.
      if (this.values.isPlaying) {
        const now = this.deps.clock.now();
        const stretch = continueStretch(this.stretch, now);
        this.stretch = stretch;
        this.publish({ status: "buffering" });
        this.scheduleMediaReset(attempt, stretch, now);
      }
      this.armStallTimer(attempt);
    });
    for (const type of STALL_EVENTS) on(type, () => this.armStallTimer(attempt));
    // A frozen element may keep firing these (data keeps arriving, media time does not
    // move): only real movement counts, or the watchdog would never see the silence.
    for (const type of PROGRESS_EVENTS) on(type, () => this.markProgressIfMoved(attempt));
    on("canplay", () => {
      this.markProgress(attempt);
      this.clearStallTimer();
    });
    on("ended", () => this.scheduleReconnect());
    on("error", () => {
      // On the HLS paths an unsupported source is the start sequence's call: it falls back.
      const onHlsPath = attempt.path === "hls" || attempt.path === "native";
      if (onHlsPath && element.error?.code === MEDIA_ERR_SRC_NOT_SUPPORTED) return;
      this.publish({ error: LIVE_STREAM_ERROR });
      this.scheduleReconnect();
    });
  }

  private onLoaderError(attempt: Attempt, hls: HlsLike, data: HlsErrorData): void {
    if (!this.shouldPlay || this.hls !== hls || !this.isCurrent(attempt)) return;
    const now = this.deps.clock.now();
    if (!data.fatal && data.details === APPEND_LOST_DETAIL) {
      this.lostAppend = { sn: data.frag?.sn };
      // The element may already wait at the end of what was kept.
      if (this.values.status === "buffering" && this.stretch !== null) {
        this.scheduleMediaReset(attempt, this.stretch, now);
      }
      return;
    }
    if (!data.fatal) {
      if (LOADER_STALL_DETAILS.has(data.details ?? "") && !this.budget.take(now)) {
        this.scheduleReconnect();
      }
      return;
    }
    if (!this.budget.take(now)) {
      this.scheduleReconnect();
    } else if (data.type === "networkError") {
      hls.startLoad();
    } else if (data.type === "mediaError") {
      hls.recoverMediaError();
    } else {
      this.scheduleReconnect();
    }
  }

  private markProgress(attempt: Attempt): void {
    if (!this.isCurrent(attempt)) return;
    this.progressMark = {
      checkedAt: this.deps.clock.now(),
      currentTime: attempt.element.currentTime,
    };
    this.clearStallTimer();
  }

  private markProgressIfMoved(attempt: Attempt): void {
    if (attempt.element.currentTime !== this.progressMark.currentTime) this.markProgress(attempt);
  }

  private armStallTimer(attempt: Attempt): void {
    if (!this.isCurrent(attempt) || this.stallTimer !== null) return;
    this.stallTimer = this.deps.clock.setTimeout(() => {
      this.stallTimer = null;
      const { element } = attempt;
      if (this.isCurrent(attempt) && !element.paused && element.readyState < HAVE_FUTURE_DATA) {
        this.scheduleReconnect();
      }
    }, STALL_DELAY_MS);
  }

  /**
   * Arms the stretch's one media reset: after the delay that lets late data arrive, or at once
   * when hls.js has reported that the media source dropped what it was given (that data will
   * not arrive; seen at every stream discontinuity where WebKitGTK's media source keeps none
   * of the appends after it).
   */
  private scheduleMediaReset(attempt: Attempt, stretch: BufferingStretch, now: number): void {
    if (stretch.resetAt !== null) return;
    if (this.lostAppend === null) {
      this.armMediaReset(attempt, stretch.since + MEDIA_RESET_DELAY_MS - now);
      return;
    }
    this.clearMediaReset();
    this.armMediaReset(attempt, 0);
  }

  /** Once per stretch of buffering on hls.js: a fresh media source if data still lacks. */
  private armMediaReset(attempt: Attempt, delayMs: number): void {
    if (attempt.path !== "hls" || this.hls === null || this.mediaResetTimer !== null) return;
    const hls = this.hls;
    this.mediaResetTimer = this.deps.clock.setTimeout(
      () => {
        this.mediaResetTimer = null;
        const { element } = attempt;
        if (!this.isCurrent(attempt) || this.hls !== hls || this.stretch === null) return;
        if (this.values.status !== "buffering" || element.readyState >= HAVE_FUTURE_DATA) return;
        this.deps.logger.warn(WARN_MEDIA_RESET, new Error(BUFFERING_TOO_LONG));
        this.stretch.resetAt = this.deps.clock.now();
        this.lostAppend = null;
        hls.recoverMediaError();
        // A new source pauses the element; the listener still wants sound.
        void callAsync(() => element.play()).catch(() => {});
      },
      Math.max(0, delayMs),
    );
  }

  private clearMediaReset(): void {
    if (this.mediaResetTimer === null) return;
    this.deps.clock.clearTimeout(this.mediaResetTimer);
    this.mediaResetTimer = null;
  }

  private startWatchdog(attempt: Attempt): void {
    this.clearWatchdog();
    const handle = this.deps.clock.setInterval(() => {
      if (!this.isCurrent(attempt)) {
        this.deps.clock.clearInterval(handle);
        if (this.watchdogTimer === handle) this.watchdogTimer = null;
        return;
      }
      const { element } = attempt;
      if (element.paused) return;
      if (element.currentTime - this.progressMark.currentTime > WATCHDOG_STEP_S) {
        this.markProgress(attempt);
        return;
      }
      // Whatever the ready state claims: an element can sit at HAVE_ENOUGH_DATA with its
      // media time frozen and nothing coming out.
      const silentFor = this.deps.clock.now() - this.progressMark.checkedAt;
      if (silentFor >= SILENCE_LIMIT_MS) this.scheduleReconnect();
    }, WATCHDOG_PERIOD_MS);
    this.watchdogTimer = handle;
  }

  /**
   * Notices what the listener notices while the status says live or buffering; whatever it
   * finds ends in a reconnect.
   */
  private startOutputCheck(attempt: Attempt): void {
    this.output.start(
      {
        element: attempt.element,
        isCurrent: () => this.isCurrent(attempt),
        audioContext: () => this.audioContext,
        analyser: () => this.values.analyser as unknown as AnalyserLike | null,
        volume: () => this.values.volume,
        shownAs: () => this.shownAs(),
        stretch: () => this.stretch,
      },
      (reason) => {
        this.deps.logger.warn(WARN_OUTPUT_STOPPED, new Error(reason));
        this.scheduleReconnect();
      },
    );
  }

  /** How the listener is told the stream plays; null while nobody expects sound from it. */
  private shownAs(): "live" | "buffering" | null {
    if (!this.values.isPlaying || this.reconnectTimer !== null) return null;
    const { status } = this.values;
    return status === "live" || status === "buffering" ? status : null;
  }

  /** The system reports the network back: a pending reconnect need not wait out its delay. */
  private onNetworkReturn(): void {
    if (this.disposed || !this.shouldPlay || this.reconnectTimer === null) return;
    this.cancelReconnectTimer();
    void this.start();
  }

  // ---- reconnect, teardown ----

  private scheduleReconnect(): void {
    if (!this.shouldPlay) return;
    // While a reconnect is pending, further triggers (watchdog, stall timer, media events,
    // loader errors of the attempt it will replace) are ignored. Rescheduling on each one
    // would let a watchdog that fires every 7000 ms push a 10000 ms reconnect back for
    // ever, and would skip rungs of the ladder for a single failure.
    if (this.reconnectTimer !== null) return;
    this.clearStallTimer();
    this.reconnectAfterPlay = this.attempt?.hasPlayed ?? false;
    this.publish({ status: "reconnecting", isPlaying: false });
    const rung = Math.min(this.reconnectIndex, RECONNECT_LADDER_MS.length - 1);
    this.reconnectIndex += 1;
    this.reconnectTimer = this.deps.clock.setTimeout(() => {
      this.reconnectTimer = null;
      void this.start();
    }, RECONNECT_LADDER_MS[rung]);
  }

  /** Releases everything the current attempt holds; the callers decide on the state words. */
  private teardown(): void {
    this.generation += 1;
    const attempt = this.attempt;
    this.attempt = null;
    attempt?.scope.cancel();
    this.cancelReconnectTimer();
    this.clearStallTimer();
    this.clearWatchdog();
    this.output.stop();
    this.clearMediaReset();

    this.destroyLoader();
    this.publish({ analyser: null });
    this.sourceNode?.disconnect();
    this.sourceNode = null;
    this.gainNode?.disconnect();
    this.gainNode = null;
    if (this.audioContext) void closeQuietly(this.audioContext);
    this.audioContext = null;

    if (attempt) {
      attempt.detachHandlers.abort();
      this.dropSource(attempt.element);
      attempt.element.remove();
    }
  }

  /** Pause, forget the source, and make the element let go of the stream. */
  private dropSource(element: MediaElementLike): void {
    element.pause();
    element.removeAttribute("src");
    element.load();
  }

  private destroyLoader(): void {
    const hls = this.hls;
    this.hls = null;
    this.lostAppend = null;
    hls?.destroy();
  }

  private cancelReconnectTimer(): void {
    if (this.reconnectTimer !== null) this.deps.clock.clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  private clearStallTimer(): void {
    if (this.stallTimer !== null) this.deps.clock.clearTimeout(this.stallTimer);
    this.stallTimer = null;
  }

  private clearWatchdog(): void {
    if (this.watchdogTimer !== null) this.deps.clock.clearInterval(this.watchdogTimer);
    this.watchdogTimer = null;
  }

  // ---- currency and publishing ----

  private isCurrent(attempt: Attempt): boolean {
    return (
      this.shouldPlay &&
      this.attempt === attempt &&
      this.attempt.element === attempt.element &&
      this.generation === attempt.generation
    );
  }

  /** Before the element exists, the only test is whether the listener still wants sound. */
  private isStillCurrent(attempt: Attempt | null): boolean {
    return attempt ? this.isCurrent(attempt) : this.shouldPlay && !this.disposed;
  }

  private ensureCurrent(attempt: Attempt): void {
    if (!this.isCurrent(attempt)) throw new Superseded();
  }

  private publish(changes: Partial<PublishedValues>): void {
    const current = this.values as unknown as Record<string, unknown>;
    const changed = Object.entries(changes).some(([key, value]) => !Object.is(current[key], value));
    if (!changed) return;
    this.values = { ...this.values, ...changes };
    this.state = this.buildState();
    for (const listener of [...this.listeners]) listener();
  }

  private buildState(): LiveStreamState {
    const { analyser, error, isLoading, isPlaying, nextTrack, shouldPlay, status, track, volume } =
      this.values;
    return {
      analyser,
      error,
      isLoading,
      isPlaying,
      nextTrack,
      refreshMetadata: this.refreshMetadata,
      setVolume: this.setVolume,
      shouldPlay,
      status,
      stop: this.stop,
      toggle: this.toggle,
      track,
      volume,
    };
  }
}

export function createLiveStreamEngine(deps: EngineDeps): LiveStreamEngine {
  const engine = new LiveStreamEngine(deps);
  engine.startMetadataRefresh();
  engine.prepareLoaderWhenIdle();
  return engine;
}
