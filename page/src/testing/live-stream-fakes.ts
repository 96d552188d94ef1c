// Test doubles for the live stream engine: an audio element whose behaviour depends on the
// source it is given, a stand-in for hls.js, an audio context and a document. They run on
// the fake timers of the test, so minutes of streaming pass in milliseconds.
import { vi } from "vitest";
import { HLS_STREAM_URL, MP3_STREAM_URL } from "../config/page-config";
import type { NowPlayingState } from "../now-playing/track";
import type {
  AnalyserLike,
  AudioContextLike,
  EngineClock,
  EngineDeps,
  GainNodeLike,
  HlsErrorData,
  MediaElementLike,
  SourceNodeLike,
} from "../engine/engine-deps";

/** How a source answers play(). */
export type SourceBehaviour =
  | "plays" // play() resolves and media time advances
  | "stuck" // play() resolves but media time never moves
  | "refused" // play() rejects, as under autoplay rules
  | "unsupported" // the element reports MEDIA_ERR_SRC_NOT_SUPPORTED
  | "never-settles" // play() stays pending for ever
  | "deferred"; // play() waits until the test calls resolvePlay()

export type SourceKind = "native" | "hlsjs" | "mp3";

const HLS_BLOB_URL = "blob:hls-media-source";
const TICK_MS = 100;

export class FakeAudio extends EventTarget implements MediaElementLike {
  crossOrigin: string | null = null;
  preload = "";
  volume = 1;
  src = "";
  currentTime = 0;
  paused = true;
  readyState = 0;
  error: { code: number } | null = null;
  style = { position: "", width: "", height: "", opacity: "", pointerEvents: "" };
  playCalls: SourceKind[] = [];
  sources: string[] = [];
  removed = false;
  readonly createdAt: number;
  private ticker: ReturnType<typeof setInterval> | null = null;
  private pendingPlay: (() => void) | null = null;

  constructor(private readonly world: FakeWorld) {
    super();
    this.createdAt = world.clock.now();
  }

  get kind(): SourceKind | null {
    if (this.src === HLS_STREAM_URL) return "native";
    if (this.src === HLS_BLOB_URL) return "hlsjs";
    if (this.src === MP3_STREAM_URL) return "mp3";
    return null;
  }

  canPlayType(type: string): string {
    return this.world.nativeHls && type.toLowerCase().includes("mpegurl") ? "maybe" : "";
  }

  play(): Promise<void> {
    const kind = this.kind;
    if (kind === null) return Promise.reject(new Error("no source"));
    this.playCalls.push(kind);
    switch (this.world.behaviour[kind]) {
      case "plays":
        this.paused = false;
        this.startTicking();
        return Promise.resolve();
      case "stuck":
        this.paused = false;
        this.readyState = 1;
        return Promise.resolve();
      case "refused":
        return Promise.reject(new DOMException("play() is not allowed", "NotAllowedError"));
      case "unsupported":
        this.error = { code: 4 };
        this.fire("error");
        return Promise.reject(new DOMException("no supported source", "NotSupportedError"));
      case "never-settles":
        return new Promise<void>(() => {});
      case "deferred":
        return new Promise<void>((resolve) => {
          this.pendingPlay = () => {
            this.paused = false;
            this.startTicking();
            resolve();
          };
        });
    }
  }

  resolvePlay(): void {
    this.pendingPlay?.();
    this.pendingPlay = null;
  }

  pause(): void {
    this.paused = true;
    this.stopTicking();
  }

  load(): void {
    this.error = null;
    this.readyState = 0;
    if (this.src !== "") this.sources.push(this.src);
  }

  removeAttribute(name: string): void {
    if (name === "src") this.src = "";
  }

  remove(): void {
    this.removed = true;
    this.world.attached.delete(this);
  }

  /** The stream stops delivering: time freezes and the element waits for data. */
  cut(): void {
    this.freeze();
    this.fire("waiting");
  }

  /** Time stops below HAVE_FUTURE_DATA without any event telling so. */
  freeze(): void {
    this.stopTicking();
    this.readyState = 2;
  }

  /**
   * Time stops while the element claims HAVE_ENOUGH_DATA and keeps firing progress and
   * timeupdate, as a media pipeline stuck at a stream discontinuity does.
   */
  freezeClaimingData(): void {
    this.stopTicking();
    this.readyState = 4;
    this.ticker = setInterval(() => {
      if (this.removed) return this.stopTicking();
      this.fire("progress");
      this.fire("timeupdate");
    }, 250);
  }

  /**
   * Waits for data that never comes while the loader jumps media time forward over the hole
   * every few seconds, as hls.js does when the pipeline drops what it appends.
   */
  waitOverHole(): void {
    this.stopTicking();
    this.readyState = 1;
    this.fire("waiting");
    this.ticker = setInterval(() => {
      if (this.removed) return this.stopTicking();
      this.currentTime += 12;
      this.fire("timeupdate");
    }, 3000);
  }

  /**
   * After a cut, data comes back for a moment and runs dry again, over and over: `playing`,
   * `playMs` of sound, then `waiting` and `stallMs` of silence.
   */
  flap(playMs: number, stallMs: number): void {
    const flapper = setInterval(() => {
      if (this.removed) return clearInterval(flapper);
      this.resumeDelivery();
      setTimeout(() => {
        if (!this.removed) this.cut();
      }, playMs);
    }, playMs + stallMs);
  }

  /** Data flows again after a cut: time moves on and the element fires `playing`. */
  resumeDelivery(): void {
    this.startTicking();
  }

  fire(type: string): void {
    this.dispatchEvent(new Event(type));
  }

  private startTicking(): void {
    this.stopTicking();
    let first = true;
    this.ticker = setInterval(() => {
      if (this.paused || this.removed) return this.stopTicking();
      this.readyState = 4;
      this.currentTime += TICK_MS / 1000;
      if (first) this.fire("playing");
      first = false;
      this.fire("timeupdate");
    }, TICK_MS);
  }

  private stopTicking(): void {
    if (this.ticker !== null) clearInterval(this.ticker);
    this.ticker = null;
  }
}

type HlsHandler = (event: string, data: HlsErrorData) => void;

export class FakeHls {
  static Events = {
    MEDIA_ATTACHED: "hlsMediaAttached",
    ERROR: "hlsError",
    FRAG_BUFFERED: "hlsFragBuffered",
    MANIFEST_LOADING: "hlsManifestLoading",
    LEVEL_LOADED: "hlsLevelLoaded",
    FRAG_LOADED: "hlsFragLoaded",
    BUFFER_APPENDED: "hlsBufferAppended",
  };
  static supported = true;
  static instances: FakeHls[] = [];
  static isSupported(): boolean {
    return FakeHls.supported;
  }

  loadedSources: string[] = [];
  startLoadCalls = 0;
  recoverCalls = 0;
  destroyed = false;
  private handlers = new Map<string, HlsHandler[]>();

  constructor(readonly config: Record<string, unknown>) {
    FakeHls.instances.push(this);
  }

  on(event: string, handler: HlsHandler): void {
    this.handlers.set(event, [...(this.handlers.get(event) ?? []), handler]);
  }

  attachMedia(element: MediaElementLike): void {
    element.src = HLS_BLOB_URL;
    queueMicrotask(() => this.emit(FakeHls.Events.MEDIA_ATTACHED, {}));
  }

  loadSource(url: string): void {
    this.loadedSources.push(url);
  }

  startLoad(): void {
    this.startLoadCalls += 1;
  }

  recoverMediaError(): void {
    this.recoverCalls += 1;
  }

  destroy(): void {
    this.destroyed = true;
  }

  emit(event: string, data: HlsErrorData): void {
    if (this.destroyed) return;
    for (const handler of this.handlers.get(event) ?? []) handler(event, data);
  }
}

export class FakeAudioContext implements AudioContextLike {
  state: string;
  closed = false;
  destination = { kind: "destination" };
  analyser: (AnalyserLike & { connected: unknown[] }) | null = null;
  source: (SourceNodeLike & { disconnected: boolean; connected: unknown[] }) | null = null;
  gain: (GainNodeLike & { disconnected: boolean; connected: unknown[] }) | null = null;
  resumeCalls = 0;
  private pendingResume: (() => void) | null = null;

  constructor(private readonly world: FakeWorld) {
    this.state = world.contextStartsSuspended ? "suspended" : "running";
  }

  resume(): Promise<void> {
    this.resumeCalls += 1;
    if (this.world.resumeNeverSettles) {
      return new Promise<void>((resolve) => {
        this.pendingResume = () => {
          this.state = "running";
          resolve();
        };
      });
    }
    this.state = "running";
    return Promise.resolve();
  }

  finishResume(): void {
    this.pendingResume?.();
  }

  close(): Promise<void> {
    this.closed = true;
    this.state = "closed";
    return Promise.resolve();
  }

  createMediaElementSource(): SourceNodeLike {
    this.source = fakeNode({});
    return this.source;
  }

  createGain(): GainNodeLike {
    this.gain = fakeNode({ gain: { value: 1 } });
    return this.gain;
  }

  createAnalyser(): AnalyserLike {
    const analyser = {
      fftSize: 2048,
      smoothingTimeConstant: 0.8,
      minDecibels: -100,
      maxDecibels: -30,
      connected: [] as unknown[],
      connect(destination: unknown) {
        analyser.connected.push(destination);
        return destination;
      },
      // What the stream sounds like: it changes as media time moves, unless the graph is dead.
      getByteTimeDomainData: (target: Uint8Array) => {
        const element = this.world.elements.at(-1);
        const time = element?.currentTime ?? 0;
        const scale = this.world.sourceFollowsElementVolume ? (element?.volume ?? 1) : 1;
        for (let i = 0; i < target.length; i += 1) {
          const wave = Math.round(60 * scale * Math.sin(time * 97 + i));
          target[i] = this.world.graphSilent ? 128 : 128 + wave;
        }
      },
    };
    this.analyser = analyser;
    return analyser;
  }
}

function fakeNode<T extends object>(fields: T) {
  const node = {
    ...fields,
    disconnected: false,
    connected: [] as unknown[],
    connect(destination: unknown) {
      node.connected.push(destination);
      return destination;
    },
    disconnect() {
      node.disconnected = true;
    },
  };
  return node;
}

/** One test's whole environment; change its fields to shape what the station does. */
export class FakeWorld {
  nativeHls = true;
  behaviour: Record<SourceKind, SourceBehaviour> = {
    native: "plays",
    hlsjs: "plays",
    mp3: "plays",
  };
  hasAudioContext = true;
  contextStartsSuspended = false;
  resumeNeverSettles = false;
  /** The audio graph renders nothing although media time moves. */
  graphSilent = false;
  /** The element's volume scales what its source node hands the graph (as in Chromium). */
  sourceFollowsElementVolume = false;
  elements: FakeAudio[] = [];
  attached = new Set<FakeAudio>();
  contexts: FakeAudioContext[] = [];
  warnings: string[] = [];
  nowPlaying: () => Promise<NowPlayingState> = () => Promise.reject(new Error("offline"));
  fetchCalls = 0;
  readonly networkListeners = new Set<() => void>();
  /** Tasks waiting for the page to be idle; runIdle() runs them. */
  idleTasks: Array<() => void> = [];
  /** Every start step traced, in order. */
  steps: string[] = [];
  private readonly startedAt = Date.now();

  readonly clock: EngineClock = {
    now: () => Date.now() - this.startedAt,
    setTimeout: (callback, ms) => setTimeout(callback, ms),
    clearTimeout: (handle) => clearTimeout(handle),
    setInterval: (callback, ms) => setInterval(callback, ms),
    clearInterval: (handle) => clearInterval(handle),
  };

  constructor() {
    FakeHls.instances = [];
    FakeHls.supported = true;
  }

  /** The system reports the network back (the window's `online` event). */
  networkReturns(): void {
    for (const listener of [...this.networkListeners]) listener();
  }

  runIdle(): void {
    for (const task of this.idleTasks.splice(0)) task();
  }

  get element(): FakeAudio {
    const last = this.elements.at(-1);
    if (!last) throw new Error("no element was created");
    return last;
  }

  get hls(): FakeHls {
    const last = FakeHls.instances.at(-1);
    if (!last) throw new Error("no loader was created");
    return last;
  }

  deps(): EngineDeps {
    return {
      clock: this.clock,
      document: {
        createAudioElement: () => {
          const element = new FakeAudio(this);
          this.elements.push(element);
          return element;
        },
        appendToBody: (element) => {
          this.attached.add(element as FakeAudio);
        },
      },
      loadHls: vi.fn(async () => FakeHls),
      createAudioContext: this.hasAudioContext
        ? () => {
            const context = new FakeAudioContext(this);
            this.contexts.push(context);
            return context;
          }
        : null,
      fetchNowPlaying: () => {
        this.fetchCalls += 1;
        return this.nowPlaying();
      },
      onNetworkReturn: (listener) => {
        this.networkListeners.add(listener);
        return () => this.networkListeners.delete(listener);
      },
      logger: { warn: (message) => this.warnings.push(message) },
      whenIdle: (task) => {
        this.idleTasks.push(task);
        return () => (this.idleTasks = this.idleTasks.filter((waiting) => waiting !== task));
      },
      trace: { step: (name) => this.steps.push(name) },
    };
  }
}
