// Picks the open section's card and hands it what it needs from the shell.
import type { FeedItem } from "../sections/feed/feed-item";
import type { FeedPlaybackProps } from "../sections/feed/feed-play-button";
import { MixCard } from "../sections/mix/mix-card";
import { LikesCard } from "../sections/likes/likes-card";
import type { FavoritesStore } from "../sections/likes/use-favorites";
import { RecordsCard } from "../sections/records/records-card";
import { ScheduleCard, type ScheduleClock } from "../sections/schedule/schedule-card";
import type { ScheduleEntry } from "../sections/schedule/schedule-loader";
import { SupportCard } from "../sections/support/support-card";
import type { SectionKey } from "../texts/interface-texts";

export interface SectionData {
  schedule: ScheduleEntry[];
  clock: ScheduleClock;
  mixes: FeedItem[];
  records: FeedItem[];
  playback: FeedPlaybackProps;
  favorites: FavoritesStore;
}

export function SectionCard({ section, data }: { section: SectionKey; data: SectionData }) {
  switch (section) {
    case "schedule":
      return <ScheduleCard entries={data.schedule} clock={data.clock} />;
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
