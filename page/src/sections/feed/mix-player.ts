// Plays one feed item at a time on its own audio element, never together with the live
// stream. Every element callback first checks that its element is still the current one,
// so a superseded start can neither show an error nor disturb the item that replaced it.
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { FeedItem } from "./feed-item";

export const MIX_START_LIMIT_MS = 18000;

export interface MixPlaybackState {
  loadingMix: string | null;
  playingMix: string | null;
  mixError: string | null;
}

export const IDLE_MIX_PLAYBACK: MixPlaybackState = {
  loadingMix: null,
  playingMix: null,
  mixError: null,
};

export interface MixPlayerHooks {
  onChange: (state: MixPlaybackState) => void;
  /** The live stream's current volume, read when an item starts. */
  volume: () => number;
  stopLiveStream: () => void;
  createAudio?: (url: string) => HTMLAudioElement;
}

export interface MixPlayer {
  playOrStop: (item: FeedItem) => void;
  stopMix: () => void;
  setVolume: (volume: number) => void;
  state: () => MixPlaybackState;
}

export function createMixPlayer(hooks: MixPlayerHooks): MixPlayer {
  const createAudio = hooks.createAudio ?? ((url: string) => new Audio(url));
  let state = IDLE_MIX_PLAYBACK;
  let audio: HTMLAudioElement | null = null;
  let startLimit: ReturnType<typeof setTimeout> | null = null;

  function publish(next: Partial<MixPlaybackState>) {
    state = { ...state, ...next };
    hooks.onChange(state);
  }

  function stopMix() {
    if (startLimit !== null) clearTimeout(startLimit);
    startLimit = null;
    const leaving = audio;
    audio = null;
    if (leaving) {
      leaving.pause();
      leaving.removeAttribute("src");
      leaving.load();
    }
    if (state.loadingMix !== null || state.playingMix !== null) {
      publish({ loadingMix: null, playingMix: null });
    }
  }

  function failCurrent(element: HTMLAudioElement) {
    if (audio !== element) return;
    publish({ mixError: texts.mixPlayError });
    stopMix();
  }

  function playOrStop(item: FeedItem) {
    if (!item.audioUrl) {
      publish({ mixError: texts.mixAudioUnavailable });
      return;
    }
    if (item.id === state.playingMix || item.id === state.loadingMix) {
      stopMix();
      return;
    }
    hooks.stopLiveStream();
    stopMix();
    publish({ mixError: null, loadingMix: item.id, playingMix: null });

    const element = createAudio(item.audioUrl);
    audio = element;
    element.preload = "auto";
    element.volume = hooks.volume();
    startLimit = setTimeout(() => failCurrent(element), MIX_START_LIMIT_MS);
    element.addEventListener("playing", () => {
      if (audio !== element) return;
      if (startLimit !== null) clearTimeout(startLimit);
      startLimit = null;
      publish({ loadingMix: null, playingMix: item.id });
    });
    element.addEventListener("ended", () => {
      if (audio === element) stopMix();
    });
    element.addEventListener("error", () => failCurrent(element));
    element.load();
    try {
      Promise.resolve(element.play()).catch(() => failCurrent(element));
    } catch {
      failCurrent(element);
    }
  }

  return {
    playOrStop,
    stopMix,
    setVolume(volume) {
      if (audio) audio.volume = volume;
    },
    state: () => state,
  };
}
