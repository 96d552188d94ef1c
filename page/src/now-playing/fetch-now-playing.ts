import { invoke, isHostAvailable } from "../bridge/host-bridge";
import { NOW_PLAYING_URL } from "../config/page-config";
import { mapNowPlayingDocument } from "./map-song-block";
import type { NowPlayingState } from "./track";

declare global {
  interface Window {
    /** The host's answer to the request the page's HTML sends before its code has loaded. */
    __VLM_EARLY_NOW_PLAYING__?: Promise<unknown>;
  }
}

/** The early request's answer, once: every later call asks anew. */
function takeEarlyAnswer(): Promise<NowPlayingState> | undefined {
  const early = window.__VLM_EARLY_NOW_PLAYING__;
  delete window.__VLM_EARLY_NOW_PLAYING__;
  return early as Promise<NowPlayingState> | undefined;
}

/**
 * The track on air and the next one: from the host when it is there, else straight from the
 * station's now-playing API. The first call with the host takes the answer to the request the
 * page's HTML already sent. A failure rejects; keeping the last good tracks is the caller's job.
 */
export async function fetchNowPlayingState(): Promise<NowPlayingState> {
  if (isHostAvailable()) return takeEarlyAnswer() ?? invoke<NowPlayingState>("fetch_now_playing");
  const response = await fetch(NOW_PLAYING_URL, { cache: "no-store" });
  if (!response.ok) throw new Error(`Now playing request failed: ${response.status}`);
  return mapNowPlayingDocument(await response.json());
}
