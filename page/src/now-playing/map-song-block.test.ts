import { describe, expect, it } from "vitest";
import { STATION_LAN_ORIGIN, STATION_ORIGIN } from "../config/page-config";
import { rewriteArtworkUrl } from "./artwork-rewrite";
import { mapNowPlayingDocument, mapSongBlock } from "./map-song-block";
import { fallbackNextTrack, fallbackTrack } from "./track";

describe("mapSongBlock", () => {
  it.each([
    [
      "full block",
      {
        song: { id: "s1", artist: "Ana", title: "Dawn", art: "https://x/a.jpg" },
        duration: 215,
        elapsed: 12,
      },
      {
        id: "s1",
        artist: "Ana",
        title: "Dawn",
        artUrl: "https://x/a.jpg",
        duration: 215,
        elapsed: 12,
      },
    ],
    [
      "empty title falls back to text",
      { song: { artist: "Ana", title: "", text: "Ana - Dusk" } },
      { id: "Ana-Ana - Dusk", artist: "Ana", title: "Ana - Dusk" },
    ],
    [
      "empty artist, no id",
      { song: { artist: "", title: "Dawn" } },
      { id: "Radio Velmora-Dawn", artist: "Radio Velmora", title: "Dawn" },
    ],
    [
      "numeric id counts as none",
      { song: { id: 42, artist: "Ana", title: "Dawn" } },
      { id: "Ana-Dawn", artist: "Ana", title: "Dawn" },
    ],
    [
      "fractions and negatives are kept; song-level and string numbers are not",
      { song: { title: "Dawn", duration: 9 }, duration: 215.5, elapsed: -3 },
      {
        id: "Radio Velmora-Dawn",
        artist: "Radio Velmora",
        title: "Dawn",
        duration: 215.5,
        elapsed: -3,
      },
    ],
    [
      "numeric string duration",
      { song: { title: "Dawn" }, duration: "215" },
      { id: "Radio Velmora-Dawn", artist: "Radio Velmora", title: "Dawn" },
    ],
  ])("%s", (_name, block, expected) => {
    // toStrictEqual also proves that absent optionals are left out rather than undefined.
    expect(mapSongBlock(block)).toStrictEqual(expected);
  });

  it.each([
    ["absent", undefined],
    ["null", null],
    ["no song", { duration: 3 }],
    ["song not an object", { song: "x" }],
    ["neither title nor text", { song: { artist: "Ana", title: "", text: "" } }],
  ])("rejects a block: %s", (_name, block) => {
    expect(mapSongBlock(block)).toBeNull();
  });
});

describe("mapNowPlayingDocument", () => {
  it("maps each block on its own, using fallbacks only where one fails", () => {
    expect(
      mapNowPlayingDocument({ now_playing: { song: { title: "Dawn" } }, playing_next: null }),
    ).toEqual({
      track: { id: "Radio Velmora-Dawn", artist: "Radio Velmora", title: "Dawn" },
      nextTrack: fallbackNextTrack(),
    });
  });

  it.each([[[1, 2]], [7], [null], ["text"]])("gives both fallbacks for %j", (document) => {
    expect(mapNowPlayingDocument(document)).toEqual({
      track: fallbackTrack(),
      nextTrack: fallbackNextTrack(),
    });
  });
});

describe("rewriteArtworkUrl", () => {
  it.each([
    [`${STATION_LAN_ORIGIN}:10443/art/1.jpg`, `${STATION_ORIGIN}/art/1.jpg`],
    [`${STATION_LAN_ORIGIN}/art/1.jpg`, `${STATION_ORIGIN}/art/1.jpg`],
    [`${STATION_LAN_ORIGIN}:8080/art/1.jpg`, `${STATION_ORIGIN}:8080/art/1.jpg`],
    ["https://cdn.example/art/1.jpg", "https://cdn.example/art/1.jpg"],
    // A longer address or port that merely starts like the LAN origin is another host.
    [`${STATION_LAN_ORIGIN}0/art/1.jpg`, `${STATION_LAN_ORIGIN}0/art/1.jpg`],
    [`${STATION_LAN_ORIGIN}:104430/a.jpg`, `${STATION_ORIGIN}:104430/a.jpg`],
    [
      `${STATION_LAN_ORIGIN}/a.jpg?b=${STATION_LAN_ORIGIN}:10443/c`,
      `${STATION_ORIGIN}/a.jpg?b=${STATION_ORIGIN}/c`,
    ],
  ])("%s", (input, expected) => {
    expect(rewriteArtworkUrl(input)).toBe(expected);
  });
});
