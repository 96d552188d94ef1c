// Timings, limits and fixed sentences of the live stream engine.

/** Delays before each reconnect; once the index runs past the end, the last delay repeats. */
export const RECONNECT_LADDER_MS = [1600, 3200, 6200, 10000] as const;

export const PROGRESS_LIMIT_MS = 12000;
export const PROGRESS_POLL_MS = 180;
export const PROGRESS_STEP_S = 0.2;

export const WATCHDOG_PERIOD_MS = 7000;
export const WATCHDOG_STEP_S = 0.1;
export const SILENCE_LIMIT_MS = 24000;
export const STALL_DELAY_MS = 18000;

/**
 * Buffering this long on hls.js with too little data to play: the media pipeline is reset
 * once (a fresh media source), which is how WebKitGTK's media source gets past a stream
 * discontinuity whose appends it keeps dropping. Data that is only late arrives meanwhile.
 */
export const MEDIA_RESET_DELAY_MS = 3000;

/**
 * hls.js's non-fatal error for a fragment whose append left the buffered range as it was: the
 * media source dropped the data. A stall at the end of the buffer then waits for data that is
 * already lost, so the media pipeline is reset at once instead of after the delay above.
 */
export const APPEND_LOST_DETAIL = "bufferAppendNoProgress";

/**
 * Sound that stays this long after a stretch of buffering ends the stretch; a stall sooner
 * belongs to the same stretch (the stream only played for a moment between stalls).
 */
export const RECOVERED_AFTER_MS = 5000;

/** How often the output check looks at a live attempt. */
export const OUTPUT_CHECK_PERIOD_MS = 1000;
/** Media time frozen, or the audio context not running, this long while live: output stopped. */
export const OUTPUT_STOP_LIMIT_MS = 5000;
/** Smallest change of media time that counts as movement for the output check. */
export const OUTPUT_MOVE_S = 0.01;

export const RECOVERY_WINDOW_MS = 45000;
export const RECOVERY_ATTEMPTS = 5;

export const METADATA_PERIOD_MS = 25000;

export const ANALYSER_SETTINGS = {
  fftSize: 1024,
  smoothingTimeConstant: 0.48,
  minDecibels: -92,
  maxDecibels: -18,
} as const;

// HTML media element ready states and error codes.
export const HAVE_CURRENT_DATA = 2;
export const HAVE_FUTURE_DATA = 3;
export const MEDIA_ERR_SRC_NOT_SUPPORTED = 4;

export const HLS_MIME_TYPES = ["application/vnd.apple.mpegurl", "application/x-mpegURL"] as const;

/** hls.js settings; every key not named here keeps the loader's default. */
export const HLS_CONFIG = {
  backBufferLength: 45,
  enableWorker: true,
  fragLoadingMaxRetry: 8,
  fragLoadingMaxRetryTimeout: 10000,
  fragLoadingRetryDelay: 1000,
  fragLoadingTimeOut: 20000,
  liveMaxLatencyDurationCount: 12,
  liveSyncDurationCount: 5,
  lowLatencyMode: false,
  manifestLoadingMaxRetry: 6,
  manifestLoadingMaxRetryTimeout: 8000,
  manifestLoadingRetryDelay: 1000,
  manifestLoadingTimeOut: 15000,
  maxBufferLength: 45,
  maxMaxBufferLength: 90,
} as const;

// Failure messages: the first two decide whether the MP3 stream gets its turn.
export const NO_PROGRESS = "Playback did not progress.";
export const MEDIA_ELEMENT_ERROR = "Media element reported a playback error.";
export const HLS_UNSUPPORTED = "HLS playback is not supported by this WebView.";
export const AUDIO_CONTEXT_NOT_RUNNING = "AudioContext is not running.";

// Console warnings, each followed by the failure.
export const WARN_ANALYSIS_UNAVAILABLE = "Audio analysis unavailable; playback will continue.";
export const WARN_ANALYSIS_RETRY_FAILED = "Audio analysis retry failed.";
export const WARN_NATIVE_TO_HLSJS = "Native HLS playback did not progress; using hls.js fallback.";
export const WARN_HLS_TO_MP3 =
  "HLS playback is unavailable in this WebView; using the live MP3 fallback.";
export const WARN_PLAYBACK_FAILED = "Live stream playback failed.";
export const WARN_OUTPUT_STOPPED = "Live stream output stopped; reconnecting.";
export const WARN_MEDIA_RESET = "Live stream stuck while buffering; resetting the media pipeline.";
// Why the output check gave up on an attempt.
export const MEDIA_TIME_FROZEN = "Media time stopped moving.";
export const AUDIO_CONTEXT_STOPPED = "AudioContext left the running state.";
export const ANALYSER_STILL = "The audio graph stopped producing sound.";
export const BUFFERING_TOO_LONG = "Playback kept waiting for data.";
