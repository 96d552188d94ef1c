import { render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { FavoriteRecord } from "./favorite-record";
import { LikesCard } from "./likes-card";
import type { FavoritesStore } from "./use-favorites";

const record = (id: string, syncStatus: string, extra: Partial<FavoriteRecord> = {}) => ({
  id,
  artist: `Artist ${id}`,
  title: `Title ${id}`,
  likedAt: "2026-07-04T18:05:00.000Z",
  clientLikeId: `c-${id}`,
  syncStatus,
  ...extra,
});

function renderCard(favorites: FavoriteRecord[]) {
  const store: FavoritesStore = {
    favorites,
    isFavorite: false,
    toggleFavorite: vi.fn(),
    removeFavorite: vi.fn(),
    retryFavoriteSync: vi.fn(),
    retryUnsentFavorites: vi.fn(),
  };
  const view = render(<LikesCard store={store} />);
  return { store, card: view.container.querySelector(".likes-card") as HTMLElement };
}

describe("likes card", () => {
  it.each([
    ["no records", [], "00", "WordPress synced"],
    ["one pending like", [record("a", "pending")], "01", "1 waiting sync"],
    ["every like synced", [record("a", "synced"), record("b", "synced")], "02", "WordPress synced"],
    [
      "twelve records, three not synced",
      Array.from({ length: 12 }, (_, i) => record(`${i}`, i < 3 ? "failed" : "synced")),
      "12",
      "3 waiting sync",
    ],
  ])("%s", (_case, favorites, count, line) => {
    const { card } = renderCard(favorites);
    expect(card.querySelector(".likes-heading > strong")?.textContent).toBe(count);
    expect(card.querySelector(".likes-heading-copy")?.textContent).toBe(`LIKES${line}`);
    expect(card.querySelector(".likes-sync-all") !== null).toBe(line !== "WordPress synced");
    expect(card.querySelector(".likes-empty") !== null).toBe(favorites.length === 0);
  });

  it("shows each status's badge and offers retry only where it can send", () => {
    const { card, store } = renderCard([
      record("p", "pending"),
      record("s", "synced", { artUrl: "https://art.example/s.png" }),
      record("f", "failed"),
      record("l", "local"),
      record("q", "queued"),
    ]);
    const items = [...card.querySelectorAll(".likes-list-item")];
    expect(items.map((item) => item.querySelector(".likes-sync-badge")?.className)).toEqual([
      "likes-sync-badge pending",
      "likes-sync-badge synced",
      "likes-sync-badge failed",
      "likes-sync-badge local",
      "likes-sync-badge queued",
    ]);
    expect(items.map((item) => item.querySelector(".likes-sync-badge")?.textContent)).toEqual([
      "PENDING",
      "SYNCED",
      "OFFLINE",
      "LOCAL",
      "LOCAL",
    ]);
    const retries = screen.getAllByRole("button", { name: /^Retry sync: / });
    expect(retries.map((button) => button.getAttribute("aria-label"))).toEqual([
      "Retry sync: Title f",
      "Retry sync: Title l",
    ]);
    retries[0].click();
    screen.getByRole("button", { name: "Remove favorite: Title p" }).click();
    screen.getByRole("button", { name: "Retry sync" }).click();
    expect(store.retryFavoriteSync).toHaveBeenCalledWith("f");
    expect(store.removeFavorite).toHaveBeenCalledWith("p");
    expect(store.retryUnsentFavorites).toHaveBeenCalledTimes(1);
    expect(items[0].querySelector(".likes-art-fallback")?.textContent).toBe("VLM");
    expect(items[1].querySelector("img")?.getAttribute("src")).toBe("https://art.example/s.png");
    expect(within(items[0] as HTMLElement).getByText(/^Liked /).textContent).toMatch(
      /^Liked 04 Jul(,| at)? \d\d:05$/,
    );
  });
});
