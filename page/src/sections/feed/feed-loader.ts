// Turns the station's SoundCloud RSS feed into the mix list and the records list.
import { invoke, isHostAvailable } from "../../bridge/host-bridge";
import type { FeedItem } from "./feed-item";

export const PAGE_FEED_PATH = "/soundcloud-saturday-mix.rss";
const MIX_LIMIT = 4;
const RECORDS_LIMIT = 5;

export interface FeedLists {
  mixes: FeedItem[];
  records: FeedItem[];
}

export const EMPTY_FEED: FeedLists = { mixes: [], records: [] };

const publishedAtFormat = new Intl.DateTimeFormat("fr-FR", {
  day: "2-digit",
  month: "short",
  year: "numeric",
});

function firstElement(item: Element, name: string): Element | undefined {
  // Prefixed names ("itunes:image") are matched as written, so look at qualified names
  // rather than relying on namespace handling.
  for (const element of item.getElementsByTagName("*")) {
    if (element.nodeName === name) return element;
  }
  return undefined;
}

function textOf(item: Element, name: string): string {
  return firstElement(item, name)?.textContent?.trim() ?? "";
}

function attributeOf(item: Element, name: string, attribute: string): string | undefined {
  return firstElement(item, name)?.getAttribute(attribute) ?? undefined;
}

function displayDate(text: string): string {
  if (!text) return "";
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? "" : publishedAtFormat.format(date);
}

export function parseFeedItems(feedText: string): FeedItem[] {
  const document = new DOMParser().parseFromString(feedText, "application/xml");
  if (document.getElementsByTagName("parsererror").length > 0) return [];
  const items: FeedItem[] = [];
  for (const element of document.getElementsByTagName("item")) {
    const title = textOf(element, "title");
    const url = textOf(element, "link");
    if (!title || !url) continue;
    const item: FeedItem = {
      id: textOf(element, "guid") || url || title,
      title,
      url,
      duration: textOf(element, "itunes:duration"),
      publishedAt: displayDate(textOf(element, "pubDate")),
    };
    const audioUrl = attributeOf(element, "enclosure", "url");
    if (audioUrl !== undefined) item.audioUrl = audioUrl;
    const artUrl = attributeOf(element, "itunes:image", "href");
    if (artUrl !== undefined) item.artUrl = artUrl;
    items.push(item);
  }
  return items;
}

export function splitFeedItems(items: readonly FeedItem[]): FeedLists {
  const isMix = (title: string) => title.includes("deep house mix");
  const isSelection = (title: string) =>
    title.includes("mix selection") || title.includes("selection mix");
  const lower = (item: FeedItem) => item.title.toLowerCase();
  return {
    mixes: items.filter((item) => isMix(lower(item))).slice(0, MIX_LIMIT),
    records: items
      .filter((item) => !isMix(lower(item)) && !isSelection(lower(item)))
      .slice(0, RECORDS_LIMIT),
  };
}

async function fetchFeedText(): Promise<string> {
  if (isHostAvailable()) return invoke<string>("fetch_saturday_mix_feed");
  const response = await fetch(PAGE_FEED_PATH, { cache: "no-store" });
  if (!response.ok) throw new Error(`Saturday Mix request failed: ${response.status}`);
  return response.text();
}

async function readMixFeed(): Promise<FeedLists> {
  try {
    return splitFeedItems(parseFeedItems(await fetchFeedText()));
  } catch {
    return EMPTY_FEED;
  }
}

let openLoad: Promise<FeedLists> | null = null;

/**
 * Loads both lists; any failure yields two empty lists, as the cards then say. At most one
 * feed request is in flight: a load asked for while one is open shares that one's answer.
 */
export function loadMixFeed(): Promise<FeedLists> {
  openLoad ??= readMixFeed().finally(() => {
    openLoad = null;
  });
  return openLoad;
}
