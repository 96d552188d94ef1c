// One song as the page shows it; the host writes absent optionals as null, the page's own
// mapping leaves them out.
export interface Track {
  id: string;
  artist: string;
  title: string;
  artUrl?: string | null;
  duration?: number | null;
  elapsed?: number | null;
}

export interface NowPlayingState {
  track: Track;
  nextTrack: Track;
}

export const FALLBACK_TRACK_ID = "vlm-live";

export function fallbackTrack(): Track {
  return { id: FALLBACK_TRACK_ID, artist: "Radio Velmora", title: "Velmora Live" };
}

export function fallbackNextTrack(): Track {
  return { id: "vlm-next", artist: "VLM", title: "Underground selection" };
}
