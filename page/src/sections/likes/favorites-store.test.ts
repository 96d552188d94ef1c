import { describe, expect, it, vi } from "vitest";
import { loadFavorites, type FavoriteRecord } from "./favorite-record";
import {
  backupText,
  createFavoritesStorage,
  FAVORITES_BACKUP_KEY,
  FAVORITES_BACKUP_LIMIT,
  FAVORITES_KEY,
} from "./favorites-storage";
import {
  createFavoritesStore,
  FAVORITES_BACKUP_FAILED,
  LIKE_DELETE_FAILED,
  LIKE_SYNC_FAILED,
} from "./favorites-store";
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
  /** Keys whose writes fail as if the quota were used up, while other keys still take writes. */
  const refused = new Set<string>();
  const backing = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: vi.fn((key: string, value: string) => {
      if (full || refused.has(key)) throw new DOMException("quota", "QuotaExceededError");
      items.set(key, value);
    }),
  };
  return {
    items,
    backing,
    refused,
    fill: (value: boolean) => (full = value),
    storage: createFavoritesStorage(() => backing),
  };
}

interface Pending {
  resolve: () => void;
  reject: (failure: unknown) => void;
}

/** Every request stays open until the test answers it. */
function scriptedDelivery() {
  const likes: { record: FavoriteRecord; reply: Pending }[] = [];
  const unlikes: FavoriteRecord[] = [];
  const unlikeReplies: Pending[] = [];
  const delivery: LikeDelivery = {
    sendLike: (record) =>
      new Promise<void>((resolve, reject) => likes.push({ record, reply: { resolve, reject } })),
    sendUnlike: (record) => {
      unlikes.push(record);
      return new Promise<void>((resolve, reject) => unlikeReplies.push({ resolve, reject }));
    },
  };
  return { delivery, likes, unlikes, unlikeReplies };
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

  describe.each([
    ["accepted", (reply: Pending) => reply.resolve()],
    ["refused", (reply: Pending) => reply.reject("WordPress like sync failed: 503")],
  ])("a late reply to an earlier like of the same track (%s)", (_case, answer) => {
    it("leaves the new like pending until its own reply", async () => {
      const { store, likes, unlikes } = setUp();
      store.toggle(track);
      store.toggle(track);
      store.toggle(track);
      const [first, second] = likes;
      expect(unlikes.map((record) => record.clientLikeId)).toEqual([first.record.clientLikeId]);
      answer(first.reply);
      await settle();
      expect(store.favorites()).toEqual([
        expect.objectContaining({
          clientLikeId: second.record.clientLikeId,
          syncStatus: "pending",
        }),
      ]);
      expect(store.favorites()[0]).not.toHaveProperty("syncError");
      second.reply.resolve();
      await settle();
      expect(store.favorites()[0].syncStatus).toBe("synced");
    });

    it("quitting before the new like's reply stores it as not delivered", async () => {
      const { store, likes, memory } = setUp();
      store.toggle(track);
      store.toggle(track);
      store.toggle(track);
      answer(likes[0].reply);
      await settle();
      store.save();
      const reloaded = loadFavorites(memory.items.get(FAVORITES_KEY) ?? null).favorites;
      expect(reloaded.map((record) => record.syncStatus)).toEqual(["local"]);
    });
  });

  it("an unlike's reply, whatever it says, leaves a newer like of the track alone", async () => {
    const { store, likes, unlikeReplies, logger } = setUp();
    store.toggle(track);
    likes[0].reply.resolve();
    await settle();
    for (let press = 0; press < 4; press += 1) store.toggle(track);
    // Two unlikes open (of the first and second like), the third like open too.
    unlikeReplies[0].reject("WordPress unlike sync failed: 500");
    unlikeReplies[1].resolve();
    await settle();
    expect(logger.warn).toHaveBeenCalledWith(LIKE_DELETE_FAILED, expect.anything());
    expect(store.favorites()).toEqual([
      expect.objectContaining({
        clientLikeId: likes[2].record.clientLikeId,
        syncStatus: "pending",
      }),
    ]);
    likes[1].reply.resolve();
    await settle();
    expect(store.favorites()[0].syncStatus).toBe("pending");
    likes[2].reply.resolve();
    await settle();
    expect(store.favorites()[0].syncStatus).toBe("synced");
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

  it("keeps one backup: an earlier build's list of backups is replaced", () => {
    const earlier = JSON.stringify([
      { savedAt: "2026-01-01T00:00:00.000Z", content: "old one" },
      { savedAt: "2026-02-01T00:00:00.000Z", content: "old two" },
    ]);
    const memory = memoryStorage({ [FAVORITES_KEY]: "{oops", [FAVORITES_BACKUP_KEY]: earlier });
    memory.storage.backUp("{oops");
    expect(JSON.parse(memory.items.get(FAVORITES_BACKUP_KEY) ?? "")).toEqual([
      { savedAt: expect.any(String), content: "{oops" },
    ]);
  });

  it.each([
    ["unreadable text", "not json"],
    ["a list with an element it cannot keep", JSON.stringify([stored({ id: "kept" }), { id: 7 }])],
  ])(
    "with %s, a backup the storage refuses never keeps the list from being saved",
    (_case, text) => {
      const { store, memory, logger } = setUp(text);
      memory.refused.add(FAVORITES_BACKUP_KEY);
      store.save();
      store.toggle(track);
      store.save();
      const saved = JSON.parse(memory.items.get(FAVORITES_KEY) ?? "") as FavoriteRecord[];
      expect(saved.map((record) => record.id)).toContain("t1");
      expect(logger.warn).toHaveBeenCalledTimes(1);
      expect(logger.warn).toHaveBeenCalledWith(FAVORITES_BACKUP_FAILED, expect.any(DOMException));
      // Tried once: later saves do not pay for a write that failed.
      const backupWrites = memory.backing.setItem.mock.calls.filter(
        ([key]) => key === FAVORITES_BACKUP_KEY,
      );
      expect(backupWrites).toHaveLength(1);
    },
  );

  it.each([
    ["plain text", "x"],
    ["quotes, which JSON doubles", '"'],
    ["control characters, which JSON writes six times longer", "\u0001"],
  ])("a backup of long %s stays within the limit and keeps the beginning", (_case, unit) => {
    const content = `[{"id":"newest"}` + unit.repeat(FAVORITES_BACKUP_LIMIT);
    const text = backupText(content, "2026-07-04T18:00:00.000Z");
    expect(text.length).toBeLessThanOrEqual(FAVORITES_BACKUP_LIMIT);
    const [entry] = JSON.parse(text);
    expect(content.startsWith(entry.content)).toBe(true);
    expect(entry.content.length).toBeGreaterThan(FAVORITES_BACKUP_LIMIT / 8);
    expect(entry.truncatedFrom).toBe(content.length);
    expect(JSON.parse(backupText("short", "t"))).toEqual([{ savedAt: "t", content: "short" }]);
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
