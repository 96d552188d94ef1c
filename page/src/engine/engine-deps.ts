// Everything the live stream engine reaches outside itself, behind small interfaces so the
// engine runs the same against the browser and against fakes with fake timers.
import { fetchNowPlayingState } from "../now-playing/fetch-now-playing";
import type { NowPlayingState } from "../now-playing/track";
import { consoleStartTrace, type StartTrace } from "./start-trace";

export type TimerHandle = ReturnType<typeof setTimeout>;

export interface EngineClock {
  /** Monotonic milliseconds since the page loaded. */
  now(): number;
  setTimeout(callback: () => void, ms: number): TimerHandle;
  clearTimeout(handle: TimerHandle): void;
  setInterval(callback: () => void, ms: number): TimerHandle;
  clearInterval(handle: TimerHandle): void;
}

/** The parts of an audio element the engine uses. */
export interface MediaElementLike extends EventTarget {
  crossOrigin: string | null;
  preload: string;
  volume: number;
  src: string;
  readonly currentTime: number;
  readonly paused: boolean;
  readonly readyState: number;
  readonly error: { readonly code: number } | null;
  readonly style: Pick<
    CSSStyleDeclaration,
    "position" | "width" | "height" | "opacity" | "pointerEvents"
  >;
  canPlayType(type: string): string;
  play(): Promise<void>;
  pause(): void;
  load(): void;
  removeAttribute(name: string): void;
  remove(): void;
}

export interface DocumentLike {
  createAudioElement(): MediaElementLike;
  appendToBody(element: MediaElementLike): void;
}

export interface AnalyserLike {
  fftSize: number;
  smoothingTimeConstant: number;
  minDecibels: number;
  maxDecibels: number;
  connect(destination: unknown): unknown;
  getByteTimeDomainData(target: Uint8Array<ArrayBuffer>): void;
}

export interface SourceNodeLike {
  connect(destination: unknown): unknown;
  disconnect(): void;
}

export interface GainNodeLike {
  readonly gain: { value: number };
  connect(destination: unknown): unknown;
  disconnect(): void;
}

export interface AudioContextLike {
  readonly state: string;
  readonly destination: unknown;
  resume(): Promise<void>;
  close(): Promise<void>;
  createMediaElementSource(element: MediaElementLike): SourceNodeLike;
  createAnalyser(): AnalyserLike;
  createGain(): GainNodeLike;
}

export type AudioContextFactory = (options?: { latencyHint: "playback" }) => AudioContextLike;

/** What the loader's events carry that the engine reads: errors, and the fragment concerned. */
export interface HlsErrorData {
  type?: string;
  details?: string;
  fatal?: boolean;
  frag?: { readonly sn: number | string };
}

export interface HlsLike {
  attachMedia(element: MediaElementLike): void;
  loadSource(url: string): void;
  startLoad(): void;
  recoverMediaError(): void;
  destroy(): void;
  on(event: string, handler: (event: string, data: HlsErrorData) => void): void;
}

export interface HlsConstructorLike {
  new (config: Record<string, unknown>): HlsLike;
  isSupported(): boolean;
  readonly Events: {
    readonly MEDIA_ATTACHED: string;
    readonly ERROR: string;
    /** A fragment's appends are done (whether the media source kept them or not). */
    readonly FRAG_BUFFERED: string;
    // Only for the start trace.
    readonly MANIFEST_LOADING?: string;
    readonly LEVEL_LOADED?: string;
    readonly FRAG_LOADED?: string;
    readonly BUFFER_APPENDED?: string;
  };
}

export interface EngineLogger {
  warn(message: string, failure?: unknown): void;
}

export interface EngineDeps {
  clock: EngineClock;
  document: DocumentLike;
  /** Loads the HLS loader on first need; the bundle keeps it out of the first download. */
  loadHls(): Promise<HlsConstructorLike>;
  /** null when the web view has no audio context at all. */
  createAudioContext: AudioContextFactory | null;
  fetchNowPlaying(): Promise<NowPlayingState>;
  /** Calls `listener` whenever the system reports the network back; answers the way to stop. */
  onNetworkReturn(listener: () => void): () => void;
  logger: EngineLogger;
  /** Runs `task` once the page has nothing else to do; answers the way to cancel it. */
  whenIdle(task: () => void): () => void;
  trace: StartTrace;
}

export const browserClock: EngineClock = {
  now: () => performance.now(),
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle),
  setInterval: (callback, ms) => globalThis.setInterval(callback, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle),
};

function browserDocument(): DocumentLike {
  return {
    createAudioElement: () => document.createElement("audio") as unknown as MediaElementLike,
    appendToBody: (element) => document.body.appendChild(element as unknown as Node),
  };
}

type AudioContextConstructor = new (options?: AudioContextOptions) => AudioContextLike;

/** The standard audio context, or the prefixed one where only that exists, or none. */
export function findAudioContextFactory(scope: object): AudioContextFactory | null {
  const candidates = scope as {
    AudioContext?: AudioContextConstructor;
    webkitAudioContext?: AudioContextConstructor;
  };
  const Constructor = candidates.AudioContext ?? candidates.webkitAudioContext;
  if (typeof Constructor !== "function") return null;
  return (options) => new Constructor(options);
}

/** Longest wait for an idle moment; a page that is never idle still gets the task done. */
const IDLE_TIMEOUT_MS = 3000;
/** Where the web view has no idle callback: late enough to be after the first render's work. */
const IDLE_FALLBACK_MS = 1000;

function whenBrowserIdle(task: () => void): () => void {
  if (typeof window.requestIdleCallback === "function") {
    const handle = window.requestIdleCallback(() => task(), { timeout: IDLE_TIMEOUT_MS });
    return () => window.cancelIdleCallback(handle);
  }
  const handle = window.setTimeout(task, IDLE_FALLBACK_MS);
  return () => window.clearTimeout(handle);
}

export function browserDeps(): EngineDeps {
  return {
    clock: browserClock,
    document: browserDocument(),
    loadHls: async () => (await import("hls.js/light")).default as unknown as HlsConstructorLike,
    createAudioContext: findAudioContextFactory(globalThis),
    fetchNowPlaying: fetchNowPlayingState,
    onNetworkReturn: (listener) => {
      window.addEventListener("online", listener);
      return () => window.removeEventListener("online", listener);
    },
    logger: { warn: (message, failure) => console.warn(message, failure) },
    whenIdle: whenBrowserIdle,
    trace: consoleStartTrace,
  };
}
