import { afterEach, describe, expect, it, vi } from "vitest";
import { EMPTY_FEED, loadMixFeed, parseFeedItems, splitFeedItems } from "./feed-loader";

afterEach(() => {
  vi.restoreAllMocks();
});

function feed(items: string): string {
  return `<?xml version="1.0"?>
<rss xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd" version="2.0"><channel>
${items}
</channel></rss>`;
}

function item(title: string, extra = ""): string {
  const slug = title.replace(/\W+/g, "-");
  return `<item><title> ${title} </title><link>https://sc.example/${slug}</link>${extra}</item>`;
}

describe("feed parsing", () => {
  it("reads every field of an item", () => {
    const [parsed] = parseFeedItems(
      feed(`<item>
        <guid>tag:sc,2010:tracks/1</guid><title>Deep House Mix 01</title>
        <link>https://sc.example/one</link>
        <enclosure url="https://cdn.example/one.mp3" type="audio/mpeg"/>
        <itunes:image href="https://cdn.example/one.jpg"/>
        <itunes:duration>01:02:03</itunes:duration>
        <pubDate>Sat, 04 Jul 2026 18:00:00 +0000</pubDate>
      </item>`),
    );
    expect(parsed).toEqual({
      id: "tag:sc,2010:tracks/1",
      title: "Deep House Mix 01",
      url: "https://sc.example/one",
      audioUrl: "https://cdn.example/one.mp3",
      artUrl: "https://cdn.example/one.jpg",
      duration: "01:02:03",
      publishedAt: "04 juil. 2026",
    });
  });

  it("falls back to the link as id, drops items without link or title, and bad dates", () => {
    const items = parseFeedItems(
      feed(
        item("A", "<pubDate>not a date</pubDate>") +
          "<item><title>No link</title></item>" +
          "<item><link>https://sc.example/x</link></item>",
      ),
    );
    expect(items).toEqual([
      {
        id: "https://sc.example/A",
        title: "A",
        url: "https://sc.example/A",
        duration: "",
        publishedAt: "",
      },
    ]);
  });

  it("answers no items for malformed XML", () => {
    expect(parseFeedItems("<rss><channel><item><title>x</title>")).toEqual([]);
  });
});

describe("mix and records lists", () => {
  it("keeps four mixes and five records, and neither for selections", () => {
    const titles = [
      ...Array.from({ length: 6 }, (_, i) => `Saturday Deep House Mix ${i}`),
      "deep house mix and Mix Selection",
      "Summer MIX SELECTION",
      "Selection Mix 2",
      ...Array.from({ length: 6 }, (_, i) => `Release ${i}`),
    ];
    const { mixes, records } = splitFeedItems(
      parseFeedItems(feed(titles.map((t) => item(t)).join(""))),
    );
    expect(mixes.map((m) => m.title)).toEqual(titles.slice(0, 4));
    expect(records.map((r) => r.title)).toEqual(titles.slice(9, 14));
  });
});

describe("loading the feed", () => {
  it("keeps one request in flight: loads asked for while it is open share its answer", async () => {
    const replies: ((response: Response) => void)[] = [];
    const fetchFeed = vi
      .spyOn(globalThis, "fetch")
      .mockImplementation(() => new Promise<Response>((resolve) => replies.push(resolve)));
    const first = loadMixFeed();
    const second = loadMixFeed();
    const third = loadMixFeed();
    expect(fetchFeed).toHaveBeenCalledTimes(1);
    const body = feed(item("Deep House Mix 1"));
    replies[0]({ ok: true, status: 200, text: async () => body } as Response);
    const lists = await first;
    expect(lists.mixes.map((mix) => mix.title)).toEqual(["Deep House Mix 1"]);
    expect(await second).toBe(lists);
    expect(await third).toBe(lists);

    const after = loadMixFeed();
    expect(fetchFeed).toHaveBeenCalledTimes(2);
    replies[1]({ ok: false, status: 503 } as Response);
    expect(await after).toEqual(EMPTY_FEED);
  });
});
