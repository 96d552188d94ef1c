import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { MixCard } from "./mix-card";
import { RecordsCard } from "./records-card";
import type { FeedItem } from "./feed-item";
import type { FeedPlaybackProps } from "./feed-play-button";

const item = (n: number, extra: Partial<FeedItem> = {}): FeedItem => ({
  id: `id-${n}`,
  title: `Item ${n}`,
  url: `https://sc.example/${n}`,
  audioUrl: `https://cdn.example/${n}.mp3`,
  duration: "",
  publishedAt: "04 juil. 2026",
  ...extra,
});

const idle = (): FeedPlaybackProps => ({
  playingMix: null,
  loadingMix: null,
  mixError: null,
  playOrStop: vi.fn(),
});

const labels = (card: Element, selector: string) =>
  [...card.querySelectorAll(selector)].map((button) => button.getAttribute("aria-label"));

describe("feed cards", () => {
  it.each([
    ["mix card, four mixes", "mix", 4, ".mix-feature", ".mix-list-item", 2],
    ["records card, five records", "records", 5, ".records-feature", ".records-list-item", 4],
    ["records card, one record", "records", 1, ".records-feature", ".records-list-item", 0],
  ] as const)("%s", (_case, kind, count, feature, row, rows) => {
    const items = Array.from({ length: count }, (_, i) => item(i + 1));
    const { container } =
      kind === "mix"
        ? render(<MixCard mixes={items} {...idle()} />)
        : render(<RecordsCard records={items} {...idle()} />);
    expect(container.querySelector(`${feature} h2`)?.textContent).toBe("Item 1");
    expect(
      [...container.querySelectorAll(`${row} strong`)].map((title) => title.textContent),
    ).toEqual(items.slice(1, rows + 1).map((shown) => shown.title));
  });

  it("marks the playing and the loading item and disables what cannot play", () => {
    const playback = { ...idle(), playingMix: "id-2", loadingMix: null };
    const mixes = [item(1, { audioUrl: undefined }), item(2), item(3)];
    const { container, rerender } = render(<MixCard mixes={mixes} {...playback} />);
    const card = container.querySelector(".mix-card") as HTMLElement;
    expect(labels(card, "button")).toEqual(["Play Item 1", "Stop Item 2", "Play Item 3"]);
    expect(card.querySelector(".mix-play-button")).toBeDisabled();
    expect(card.querySelector(".mix-mini-play.active")?.getAttribute("aria-label")).toBe(
      "Stop Item 2",
    );
    (card.querySelectorAll(".mix-mini-play")[0] as HTMLButtonElement).click();
    expect(playback.playOrStop).toHaveBeenCalledWith(mixes[1]);

    rerender(<MixCard mixes={mixes} {...playback} playingMix={null} loadingMix="id-1" />);
    expect(card.querySelector(".mix-feature")).toHaveClass("loading");
    expect(card.querySelector(".mix-loading-badge")?.textContent).toBe("LOADING AUDIO");
    expect(card.querySelector(".mix-play-button .spinner.small")).not.toBeNull();
  });

  it("the list line shows the duration before the date; an unreadable date shows nothing", () => {
    const records = [
      item(1, { duration: "58:10", artUrl: undefined }),
      item(2, { duration: "04:12" }),
      item(3, { publishedAt: "" }),
      item(4, { artUrl: "https://art.example/4.png" }),
    ];
    const { container } = render(
      <RecordsCard
        records={records}
        {...idle()}
        loadingMix="id-4"
        mixError="Mix audio unavailable."
      />,
    );
    expect(container.querySelector(".records-copy em")?.textContent).toBe("58:10");
    expect(container.querySelector(".records-art-fallback")?.textContent).toBe("VLM");
    const lines = [...container.querySelectorAll(".records-list-item em")];
    expect(lines.map((line) => line.textContent)).toEqual(["04:12", "", "LOADING AUDIO"]);
    expect(container.querySelectorAll(".records-list-item > img")).toHaveLength(1);
    expect(container.querySelector(".records-list-item.loading .spinner.tiny")).not.toBeNull();
    expect(container.querySelector(".mix-error")?.textContent).toBe("Mix audio unavailable.");
  });

  it.each([
    ["mix", "SATURDAY MIX", "SoundCloud feed unavailable"],
    ["records", "VLM RECORDS", "Records feed unavailable"],
  ])("an empty %s list shows its unavailable box", (kind, label, message) => {
    const { container } =
      kind === "mix"
        ? render(<MixCard mixes={[]} {...idle()} />)
        : render(<RecordsCard records={[]} {...idle()} />);
    expect(container.querySelector(".mix-empty span")?.textContent).toBe(label);
    expect(container.querySelector(".mix-empty strong")?.textContent).toBe(message);
  });
});
