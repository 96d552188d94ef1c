import { describe, expect, it } from "vitest";
import type { LiveStreamStatus } from "../../engine/live-stream-types";
import type { FeedItem } from "../../sections/feed/feed-item";
import {
  artistClass,
  artworkToDraw,
  describeNowShowing,
  findShownItem,
  titleClass,
} from "./now-showing";

describe("title and artist classes", () => {
  it.each([
    ["a".repeat(30), undefined],
    ["a".repeat(31), "is-long-title"],
    ["a".repeat(52), "is-long-title"],
    ["a".repeat(53), "is-very-long-title"],
    // Each of these emoji is two UTF-16 code units: 16 of them count as 32.
    ["🎧".repeat(16), "is-long-title"],
  ])("title of %j", (title, expected) => {
    expect(titleClass(title)).toBe(expected);
  });

  it.each([
    ["b".repeat(42), undefined],
    ["b".repeat(43), "is-long-artist"],
  ])("artist of %j", (artist, expected) => {
    expect(artistClass(artist)).toBe(expected);
  });
});

const track = {
  id: "t",
  title: "Night Drive",
  artist: "Someone",
  artUrl: "http://127.0.0.1:9/t.jpg",
};
const engine = (status: LiveStreamStatus, isPlaying = false, isLoading = false) => ({
  track,
  status,
  isPlaying,
  isLoading,
});
const mix: FeedItem = {
  id: "m",
  title: "Deep house mix",
  url: "u",
  artUrl: "http://127.0.0.1:9/m.jpg",
  duration: "",
  publishedAt: "",
};
const record: FeedItem = { id: "r", title: "Release", url: "r", duration: "", publishedAt: "" };
const none = { playingMix: null, loadingMix: null };

describe("status word", () => {
  it.each<[LiveStreamStatus, string]>([
    ["connecting", "CONNECTING"],
    ["buffering", "LIVE"],
    ["reconnecting", "RECONNECTING"],
    ["live", "LIVE"],
    ["idle", "ON AIR"],
  ])("%s shows %s", (status, label) => {
    const showing = describeNowShowing(engine(status), undefined, none);
    expect(showing.statusLabel).toBe(label);
    expect(showing.eyebrow).toBe(label);
  });
});

describe("what is shown", () => {
  it("shows the live track while no mix plays", () => {
    expect(describeNowShowing(engine("live", true), undefined, none)).toMatchObject({
      title: "Night Drive",
      artist: "Someone",
      artwork: track.artUrl,
      audible: true,
      busy: false,
    });
  });

  it("shows a loading mix, then a playing one, under the station's name", () => {
    const loading = { playingMix: null, loadingMix: "m" };
    const item = findShownItem([mix], [record], loading);
    expect(describeNowShowing(engine("idle"), item, loading)).toMatchObject({
      title: "Deep house mix",
      artist: "Radio Velmora",
      artwork: mix.artUrl,
      eyebrow: "LOADING",
      audible: false,
      busy: true,
    });
    const playing = { playingMix: "m", loadingMix: null };
    expect(describeNowShowing(engine("idle"), item, playing)).toMatchObject({
      eyebrow: "PLAYING",
      audible: true,
      busy: false,
    });
  });

  it("finds a playing record and keeps the record's missing artwork missing", () => {
    const marks = { playingMix: "r", loadingMix: null };
    const item = findShownItem([mix], [record], marks);
    expect(item).toBe(record);
    expect(describeNowShowing(engine("idle"), item, marks).artwork).toBeUndefined();
    expect(
      findShownItem([mix], [record], { playingMix: "gone", loadingMix: null }),
    ).toBeUndefined();
  });

  it("draws the artwork unless that very address failed", () => {
    expect(artworkToDraw("a", null)).toBe("a");
    expect(artworkToDraw("a", "a")).toBeUndefined();
    expect(artworkToDraw("b", "a")).toBe("b");
    expect(artworkToDraw(undefined, null)).toBeUndefined();
  });
});
