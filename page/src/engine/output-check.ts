// The output check of a live attempt: once a second it looks for what the listener would
// notice while the status says live or buffering (media time that stopped, an audio context
// that stopped running, a graph that renders the same samples, buffering for too long).
import { callAsync } from "./attempt-scope";
import { stretchGaveUp, type BufferingStretch } from "./buffering-stretch";
import type {
  AnalyserLike,
  AudioContextLike,
  EngineClock,
  MediaElementLike,
  TimerHandle,
} from "./engine-deps";
import {
  ANALYSER_STILL,
  AUDIO_CONTEXT_STOPPED,
  BUFFERING_TOO_LONG,
  MEDIA_TIME_FROZEN,
  OUTPUT_CHECK_PERIOD_MS,
  OUTPUT_MOVE_S,
  OUTPUT_STOP_LIMIT_MS,
} from "./live-stream-constants";

/** What the check reads of the engine at each look. */
export interface WatchedOutput {
  readonly element: MediaElementLike;
  /** False once the attempt is gone; the check then ends itself. */
  isCurrent(): boolean;
  audioContext(): AudioContextLike | null;
  analyser(): AnalyserLike | null;
  volume(): number;
  /** How the listener is told the stream plays; null while nobody expects sound from it. */
  shownAs(): "live" | "buffering" | null;
  stretch(): BufferingStretch | null;
}

export class OutputCheck {
  private timer: TimerHandle | null = null;
  // When media time last moved, and since when the audio context has not been running (null
  // while it runs).
  private lastMove = { at: 0, currentTime: 0 };
  private contextDownSince: number | null = null;
  // The analyser's last samples and since when they have not changed (null while they do).
  private lastSamples: Uint8Array<ArrayBuffer> | null = null;
  private samples: Uint8Array<ArrayBuffer> | null = null;
  private stillSince: number | null = null;

  constructor(private readonly clock: EngineClock) {}

  /** Watches a new attempt; `onStopped` hears why its output stopped. */
  start(watched: WatchedOutput, onStopped: (reason: string) => void): void {
    this.stop();
    this.lastMove = { at: this.clock.now(), currentTime: watched.element.currentTime };
    this.contextDownSince = null;
    this.stillSince = null;
    const handle = this.clock.setInterval(() => {
      if (!watched.isCurrent()) {
        this.clock.clearInterval(handle);
        if (this.timer === handle) this.timer = null;
        return;
      }
      const stopped = this.outputStopped(watched);
      if (stopped !== null) onStopped(stopped);
    }, OUTPUT_CHECK_PERIOD_MS);
    this.timer = handle;
  }

  stop(): void {
    if (this.timer !== null) this.clock.clearInterval(this.timer);
    this.timer = null;
  }

  /**
   * The element fired `playing`: media time counts from here, and neither silence nor a
   * stopped audio context during the buffering says anything about the sound that starts now.
   */
  soundReturned(element: MediaElementLike, now: number): void {
    this.lastMove = { at: now, currentTime: element.currentTime };
    this.stillSince = null;
    this.contextDownSince = null;
  }

  /** Why the attempt's output has stopped, or null while it plays (or is not meant to yet). */
  private outputStopped(watched: WatchedOutput): string | null {
    const now = this.clock.now();
    const { element } = watched;
    if (Math.abs(element.currentTime - this.lastMove.currentTime) > OUTPUT_MOVE_S) {
      this.lastMove = { at: now, currentTime: element.currentTime };
    }
    const context = watched.audioContext();
    if (context === null || context.state === "running") {
      this.contextDownSince = null;
    } else if (this.contextDownSince === null) {
      this.contextDownSince = now;
      // One try to bring it back; the limit decides if that did not help.
      if (context.state !== "closed") void callAsync(() => context.resume()).catch(() => {});
    }

    const still = this.analyserStill(watched, now);

    const shownAs = watched.shownAs();
    if (shownAs === null || element.paused) return null;
    // Waiting counts from the `waiting` event, whatever media time does meanwhile: hls.js
    // jumps it forward over a hole that the media pipeline never fills, which resets the
    // stall timer and the watchdog while nothing is heard.
    if (shownAs === "buffering") {
      return stretchGaveUp(watched.stretch(), now) ? BUFFERING_TOO_LONG : null;
    }
    if (context !== null && context.state === "closed") return AUDIO_CONTEXT_STOPPED;
    if (this.contextDownSince !== null && now - this.contextDownSince >= OUTPUT_STOP_LIMIT_MS) {
      return AUDIO_CONTEXT_STOPPED;
    }
    if (now - this.lastMove.at >= OUTPUT_STOP_LIMIT_MS) return MEDIA_TIME_FROZEN;
    if (still) return ANALYSER_STILL;
    return null;
  }

  /**
   * Whether the analyser has shown the same samples (silence, or a graph that stopped
   * rendering) for the output limit. A playing stream never repeats a whole frame a second
   * apart. The analyser sits before the gain, but some engines already scale the source by
   * the element's volume, so at volume 0 the samples say nothing and are not read.
   */
  private analyserStill(watched: WatchedOutput, now: number): boolean {
    const analyser = watched.analyser();
    if (analyser === null || watched.volume() <= 0) {
      this.stillSince = null;
      return false;
    }
    if (this.samples?.length !== analyser.fftSize) {
      this.samples = new Uint8Array(analyser.fftSize);
      this.lastSamples = null;
    }
    const samples = this.samples;
    analyser.getByteTimeDomainData(samples);
    const last = this.lastSamples;
    const unchanged = last !== null && samples.every((value, i) => value === last[i]);
    if (last === null) this.lastSamples = samples.slice();
    else last.set(samples);
    if (!unchanged) {
      this.stillSince = null;
      return false;
    }
    this.stillSince ??= now;
    return now - this.stillSince >= OUTPUT_STOP_LIMIT_MS;
  }
}
