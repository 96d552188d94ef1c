// Picks the open section's card and hands it what it needs from the frame.
import type { FeedItem } from "../../sections/feed/feed-item";
import type { FeedPlaybackProps } from "../../sections/feed/feed-play-button";
import { MixCard } from "../../sections/feed/mix-card";
import { LikesCard } from "../../sections/likes/likes-card";
import type { FavoritesStore } from "../../sections/likes/use-favorites";
import { RecordsCard } from "../../sections/feed/records-card";
import { ScheduleCard } from "../../sections/schedule/schedule-card";
import type { ScheduleEntry } from "../../sections/schedule/schedule-loader";
import { SupportCard } from "../../sections/support/support-card";
import type { SectionKey } from "../../texts/interface-texts";
import { clockAngleStyle } from "./clock";
import { useClock } from "./use-clock";

export interface SectionData {
  schedule: ScheduleEntry[];
  mixes: FeedItem[];
  records: FeedItem[];
  playback: FeedPlaybackProps;
  favorites: FavoritesStore;
}

export function SectionCard({ section, data }: { section: SectionKey; data: SectionData }) {
  switch (section) {
    case "schedule":
      return <ClockedScheduleCard entries={data.schedule} />;
    case "support":
      return <SupportCard />;
    case "saturdayMix":
      return <MixCard mixes={data.mixes} {...data.playback} />;
    case "records":
      return <RecordsCard records={data.records} {...data.playback} />;
    case "likes":
      return <LikesCard store={data.favorites} />;
  }
}

/** The clock ticks only while its face is shown: a tick re-renders what holds it. */
function ClockedScheduleCard({ entries }: { entries: ScheduleEntry[] }) {
  const clock = useClock();
  return (
    <ScheduleCard
      entries={entries}
      clock={{ text: clock.text, angleStyle: clockAngleStyle(clock) }}
    />
  );
}
