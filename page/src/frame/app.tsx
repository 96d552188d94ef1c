// The page's root view: window chrome, the full and compact views, and the wiring between
// the live stream engine, the panels and the host.
import { AnimatePresence } from "motion/react";
import { useCallback, useEffect, useState, type MouseEvent } from "react";
import { useResumableLiveStream } from "../engine/use-live-stream";
import { notifyTrack } from "../notifications/track-notifier";
import { useFavorites } from "../sections/likes/use-favorites";
import { EMPTY_FEED, loadMixFeed, type FeedLists } from "../sections/feed/feed-loader";
import { useMixPlayback } from "../sections/feed/use-mix-playback";
import { loadSchedule, type ScheduleEntry } from "../sections/schedule/schedule-loader";
import type { SectionKey } from "../texts/interface-texts";
import "../styles/frame.css";
import { CompactView } from "./views/compact-view";
import { ControlBar } from "./views/control-bar";
import { FullView } from "./views/full-view";
import { Aura } from "./views/aura";
import { AURA_LEFT, AURA_RIGHT } from "./views/aura-paint";
import { artworkToDraw, describeNowShowing, findShownItem } from "./views/now-showing";
import { NowPlayingAnnouncer } from "./views/now-playing-announcer";
import { SectionCard } from "./views/section-card";
import { UpdateOverlay } from "../update/update-overlay";
import { WindowHeader } from "./window/window-header";
import { useHostEvents } from "./host-sync/use-host-events";
import { useMenuBarSync } from "./host-sync/use-menu-bar-sync";
import { usePeriodicLoad } from "./use-periodic-load";
import { useTrackNotification } from "./host-sync/use-track-notification";
import { useUpdateCheck } from "../update/use-update-check";
import { useWindowMode } from "./window/use-window-mode";
import { beginWindowDrag, shouldDragFrom } from "./window/window-drag";

export const SCHEDULE_PERIOD_MS = 300000;
export const FEED_PERIOD_MS = 3600000;

export function App() {
  const { compact, switchView, toggleView } = useWindowMode();
  const [engine, resumeStream] = useResumableLiveStream();
  const favorites = useFavorites(engine.track);
  const mix = useMixPlayback(engine);
  const updateFlow = useUpdateCheck();

  const [activeSection, setActiveSection] = useState<SectionKey | "">("");
  const [failedArtwork, setFailedArtwork] = useState<string | null>(null);
  const [schedule, setSchedule] = useState<ScheduleEntry[]>([]);
  const [feed, setFeed] = useState<FeedLists>(EMPTY_FEED);

  const marks = { playingMix: mix.playingMix, loadingMix: mix.loadingMix };
  const shownItem = findShownItem(feed.mixes, feed.records, marks);
  const showing = describeNowShowing(engine, shownItem, marks);
  const artwork = artworkToDraw(showing.artwork, failedArtwork);

  useEffect(() => {
    // A new address deserves a fresh try, even one that failed before.
    setFailedArtwork(null);
  }, [showing.artwork]);

  const mixActive = mix.playingMix !== null || mix.loadingMix !== null;
  const { stopMix } = mix;
  const engineToggle = engine.toggle;
  const togglePrimary = useCallback(() => {
    if (mixActive) stopMix();
    else engineToggle();
  }, [mixActive, stopMix, engineToggle]);

  useHostEvents({ togglePrimary, toggleView, setVolume: engine.setVolume, resumeStream });
  useMenuBarSync({
    artist: showing.artist,
    isPlaying: showing.audible,
    title: showing.title,
    volume: engine.volume,
  });
  useTrackNotification(engine.isPlaying, engine.track, notifyTrack);
  usePeriodicLoad(loadSchedule, SCHEDULE_PERIOD_MS, setSchedule, () => setSchedule([]));
  usePeriodicLoad(loadMixFeed, FEED_PERIOD_MS, setFeed, () => setFeed(EMPTY_FEED));

  const handleMouseDown = (event: MouseEvent<HTMLElement>) => {
    if (shouldDragFrom(event.target, event.button)) void beginWindowDrag();
  };

  const toggleSection = (section: SectionKey) =>
    setActiveSection((open) => (open === section ? "" : section));

  const sectionCard =
    activeSection === "" ? null : (
      <SectionCard
        section={activeSection}
        data={{
          schedule,
          mixes: feed.mixes,
          records: feed.records,
          playback: {
            playingMix: mix.playingMix,
            loadingMix: mix.loadingMix,
            mixError: mix.mixError,
            playOrStop: mix.playOrStop,
          },
          favorites,
        }}
      />
    );

  return (
    <main className={compact ? "app-shell compact" : "app-shell"} onMouseDown={handleMouseDown}>
      <section className="player-window">
        <div className="noise-layer" />
        <Aura className="aura aura-left" shape={AURA_LEFT} />
        <Aura className="aura aura-right" shape={AURA_RIGHT} />
        <WindowHeader
          compact={compact}
          activeSection={activeSection}
          onSection={toggleSection}
          onToggleView={toggleView}
        />
        <AnimatePresence mode="wait" initial={false}>
          {compact ? (
            <CompactView
              key="compact"
              engine={engine}
              showing={showing}
              onPrimary={togglePrimary}
              onFull={() => switchView(false)}
            />
          ) : (
            <FullView
              key="full"
              engine={engine}
              showing={showing}
              artwork={artwork}
              onArtworkError={setFailedArtwork}
              sectionCard={sectionCard}
            />
          )}
        </AnimatePresence>
        {!compact && (
          <ControlBar
            engine={engine}
            showing={showing}
            favorites={favorites}
            onPrimary={togglePrimary}
          />
        )}
        <UpdateOverlay flow={updateFlow} />
        {engine.error && (
          <div className="error-line" role="alert">
            {engine.error}
          </div>
        )}
        <NowPlayingAnnouncer title={showing.title} artist={showing.artist} />
      </section>
    </main>
  );
}
