/** One usable item of the station's SoundCloud feed: a mix or a release. */
export interface FeedItem {
  id: string;
  title: string;
  url: string;
  audioUrl?: string;
  artUrl?: string;
  duration: string;
  publishedAt: string;
}
