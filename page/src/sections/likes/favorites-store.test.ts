import { describe, expect, it, vi } from "vitest";
import { loadFavorites, type FavoriteRecord } from "./favorite-record";
import { createFavoritesStorage, FAVORITES_BACKUP_KEY, FAVORITES_KEY } from "./favorites-storage";
import { createFavoritesStore, LIKE_SYNC_FAILED } from "./favorites-store";
import type { LikeDelivery } from "./like-delivery";

const stored = (overrides: Partial<FavoriteRecord> = {}) => ({
  id: "t1",
  artist: "Artist",
  title: "Title",
  likedAt: "2026-07-04T18:00:00.000Z",
  clientLikeId: "c1",
  syncStatus: "synced",
  ...overrides,
});

describe("loading the stored list", () => {
  it.each([
    ["nothing stored", null, 0, null],
    ["an empty text", "", 0, null],
    ["text that is not JSON", "{oops", 0, "{oops"],
    ["JSON that is not an array", '{"id":"t1"}', 0, '{"id":"t1"}'],
  ])("%s gives an empty list", (_case, text, count, discarded) => {
    expect(loadFavorites(text)).toEqual({ favorites: expect.any(Array), discarded });
    expect(loadFavorites(text).favorites).toHaveLength(count);
  });

  it("drops elements of the wrong shape and keeps them aside", () => {
    const noLikedAt = { id: "t2", artist: "A", title: "T" };
    const numericId = { ...stored(), id: 7 };
    const text = JSON.stringify([stored(), noLikedAt, numericId, null, "t3"]);
    const { favorites, discarded } = loadFavorites(text);
    expect(favorites.map((record) => record.id)).toEqual(["t1"]);
    expect(JSON.parse(discarded ?? "")).toEqual([noLikedAt, numericId, null, "t3"]);
  });

  it.each([
    ["missing", undefined, "local"],
    ["null", null, "local"],
    ["pending when the player quit", "pending", "local"],
    ["failed", "failed", "failed"],
    ["synced", "synced", "synced"],
    ["unknown", "queued", "queued"],
  ])("a %s status loads as %j", (_case, status, loaded) => {
    const text = JSON.stringify([stored({ syncStatus: status as string })]);
    expect(loadFavorites(text).favorites[0].syncStatus).toBe(loaded);
  });

  it("fills in a missing client like id and keeps fields it does not know", () => {
    const text = JSON.stringify([stored({ clientLikeId: "", mood: "warm", artUrl: "a.png" })]);
    const [record] = loadFavorites(text).favorites;
    expect(record.clientLikeId).not.toBe("");
    expect(record).toMatchObject({ mood: "warm", artUrl: "a.png", id: "t1" });
  });
});

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  let full = false;
  const backing = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: vi.fn((key: string, value: string) => {
      if (full) throw new DOMException("quota", "QuotaExceededError");
      items.set(key, value);
    }),
  };
  return {
    items,
    backing,
    fill: (value: boolean) => (full = value),
    storage: createFavoritesStorage(() => backing),
  };
}

interface Pending {
  resolve: () => void;
  reject: (failure: unknown) => void;
}

function scriptedDelivery() {
  const likes: { record: FavoriteRecord; reply: Pending }[] = [];
  const unlikes: FavoriteRecord[] = [];
  const delivery: LikeDelivery = {
    sendLike: (record) =>
      new Promise<void>((resolve, reject) => likes.push({ record, reply: { resolve, reject } })),
    sendUnlike: async (record) => {
      unlikes.push(record);
    },
  };
  return { delivery, likes, unlikes };
}

function setUp(storedText?: string) {
  const memory = memoryStorage(storedText === undefined ? {} : { [FAVORITES_KEY]: storedText });
  const sent = scriptedDelivery();
  const logger = { warn: vi.fn() };
  const store = createFavoritesStore({ storage: memory.storage, delivery: sent.delivery, logger });
  const statuses = () => store.favorites().map((record) => record.syncStatus);
  return { memory, store, logger, statuses, ...sent };
}

const track = { id: "t1", artist: "Artist", title: "Title", artUrl: null };
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("favorites store", () => {
  it("like, unlike, like again: a new record each time and one request per action", async () => {
    const { store, likes, unlikes } = setUp();
    store.toggle(track);
    const first = store.favorites()[0];
    expect(first).toMatchObject({ id: "t1", syncStatus: "pending" });
    expect(first).not.toHaveProperty("artUrl");
    expect(first.likedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    store.toggle(track);
    expect(store.favorites()).toEqual([]);
    store.toggle(track);
    const second = store.favorites()[0];
    expect(likes.map((like) => like.record.clientLikeId)).toEqual([
      first.clientLikeId,
      second.clientLikeId,
    ]);
    expect(second.clientLikeId).not.toBe(first.clientLikeId);
    expect(unlikes.map((record) => record.clientLikeId)).toEqual([first.clientLikeId]);
  });

  it.each([
    [
      "the host's plain error text",
      "WordPress like sync failed: 401 Unauthorized",
      "WordPress sync failed",
    ],
    [
      "an error object",
      new Error("WordPress like sync failed: 401"),
      "WordPress like sync failed: 401",
    ],
  ])("a failed delivery with %s leaves the record failed", async (_case, failure, syncError) => {
    const { store, likes, logger } = setUp();
    store.toggle(track);
    likes[0].reply.reject(failure);
    await settle();
    expect(store.favorites()[0]).toMatchObject({ syncStatus: "failed", syncError });
    expect(logger.warn).toHaveBeenCalledWith(LIKE_SYNC_FAILED, failure);
    store.retry("t1");
    expect(store.favorites()[0]).not.toHaveProperty("syncError");
    likes[1].reply.resolve();
    await settle();
    expect(store.favorites()[0].syncStatus).toBe("synced");
  });

  it("retry all sends only failed and local records; a reply after removal changes nothing", async () => {
    const text = JSON.stringify([
      stored({ id: "f", syncStatus: "failed" }),
      stored({ id: "l", syncStatus: undefined }),
      stored({ id: "s", syncStatus: "synced" }),
      stored({ id: "q", syncStatus: "queued" }),
    ]);
    const { store, likes, statuses } = setUp(text);
    store.toggle({ ...track, id: "p" });
    store.retryUnsent();
    expect(likes.map((like) => like.record.id)).toEqual(["p", "f", "l"]);
    store.retry("p");
    expect(likes).toHaveLength(3);
    store.remove("f");
    likes[1].reply.resolve();
    await settle();
    expect(statuses()).toEqual(["pending", "pending", "synced", "queued"]);
  });

  it("a like stored while it was being delivered can be sent again", async () => {
    const { store, likes } = setUp(JSON.stringify([stored({ syncStatus: "pending" })]));
    store.retryUnsent();
    expect(likes.map((like) => like.record.clientLikeId)).toEqual(["c1"]);
  });
});

describe("saving", () => {
  it("writes the repaired list back on the first save", () => {
    const { store, memory } = setUp(
      JSON.stringify([stored({ clientLikeId: undefined, syncStatus: undefined })]),
    );
    store.save();
    const [saved] = JSON.parse(memory.items.get(FAVORITES_KEY) ?? "");
    expect(saved.clientLikeId).toBe(store.favorites()[0].clientLikeId);
    expect(saved.syncStatus).toBe("local");
  });

  it("keeps unreadable content under the backup key before overwriting it, once", () => {
    const { store, memory } = setUp("[{broken");
    store.toggle(track);
    store.save();
    store.save();
    expect(JSON.parse(memory.items.get(FAVORITES_BACKUP_KEY) ?? "")).toEqual([
      { savedAt: expect.any(String), content: "[{broken" },
    ]);
    expect(JSON.parse(memory.items.get(FAVORITES_KEY) ?? "")).toHaveLength(1);
  });

  it("leaves the stored text alone while its backup cannot be written", () => {
    const { store, memory, logger } = setUp("not json");
    memory.fill(true);
    store.save();
    store.save();
    expect(memory.items.get(FAVORITES_KEY)).toBe("not json");
    expect(logger.warn).toHaveBeenCalledTimes(1);
  });

  it("a full storage keeps the list in memory and says so once until a write succeeds", () => {
    const { store, memory, logger } = setUp();
    memory.fill(true);
    store.toggle(track);
    store.save();
    store.toggle({ ...track, id: "t2" });
    store.save();
    expect(store.favorites()).toHaveLength(2);
    expect(logger.warn).toHaveBeenCalledTimes(1);
    memory.fill(false);
    store.save();
    expect(JSON.parse(memory.items.get(FAVORITES_KEY) ?? "")).toHaveLength(2);
  });
});
