import { describe, expect, it } from "vitest";
import sharedCases from "../../../tests/station/now-playing-cases.json";
import { STATION_LAN_ORIGIN, STATION_ORIGIN } from "../config/page-config";
import { rewriteArtworkUrl } from "./artwork-rewrite";
import { mapNowPlayingDocument, mapSongBlock } from "./map-song-block";
import { fallbackNextTrack, fallbackTrack, type Track } from "./track";

// The mapping cases shared with the host's tests, so the two mappings cannot drift apart.
interface SharedCases {
  blocks: { name: string; block: unknown; track: Track | null; pageTrack?: Track }[];
  documents: { name: string; document: unknown; track: Track; nextTrack: Track }[];
}
const shared = sharedCases as SharedCases;

describe("mapSongBlock", () => {
  it.each(shared.blocks.map((c) => [c.name, c] as const))("%s", (_name, c) => {
    // toStrictEqual also proves that absent optionals are left out rather than undefined.
    expect(mapSongBlock(c.block)).toStrictEqual(c.pageTrack ?? c.track);
  });

  it("rejects an absent block", () => {
    expect(mapSongBlock(undefined)).toBeNull();
  });
});

describe("mapNowPlayingDocument", () => {
  it.each(shared.documents.map((c) => [c.name, c] as const))("%s", (_name, c) => {
    expect(mapNowPlayingDocument(c.document)).toStrictEqual({
      track: c.track,
      nextTrack: c.nextTrack,
    });
  });

  it("gives both fallbacks for a text", () => {
    expect(mapNowPlayingDocument("text")).toEqual({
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
