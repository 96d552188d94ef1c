import { invoke, isHostAvailable } from "../bridge/host-bridge";
import { NOW_PLAYING_URL } from "../config/page-config";
import { mapNowPlayingDocument } from "./map-song-block";
import type { NowPlayingState } from "./track";

/**
 * The track on air and the next one: from the host when it is there, else straight from the
 * station's now-playing API. A failure rejects; keeping the last good tracks is the caller's job.
 */
export async function fetchNowPlayingState(): Promise<NowPlayingState> {
  if (isHostAvailable()) return invoke<NowPlayingState>("fetch_now_playing");
  const response = await fetch(NOW_PLAYING_URL, { cache: "no-store" });
  if (!response.ok) throw new Error(`Now playing request failed: ${response.status}`);
  return mapNowPlayingDocument(await response.json());
}
