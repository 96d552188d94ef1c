import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, removeFakeHost } from "../../testing/fake-host";
import type { FavoriteRecord } from "./favorite-record";
import { createLikeDelivery, pageRequestUrl } from "./like-delivery";

const KEY = "K".repeat(40);
const ENDPOINT = "https://website.example/wp-json/vlm-like/v1/likes";

const record: FavoriteRecord = {
  id: "t1",
  title: "Title",
  likedAt: "2026-07-04T18:00:00.000Z",
  syncStatus: "pending",
  clientLikeId: "c1",
  artUrl: "https://art.example/1.png",
  artist: "Artist",
  mood: "kept locally, never sent",
};

afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

describe("like delivery", () => {
  it("through the host: the command, its arguments and the payload's key order", async () => {
    const host = installFakeHost();
    const delivery = createLikeDelivery(KEY, ENDPOINT);
    await delivery.sendLike(record);
    await delivery.sendUnlike({ ...record, artUrl: undefined });
    const [like] = host.commands("sync_wordpress_like");
    expect(like).toMatchObject({ apiKey: KEY, endpoint: ENDPOINT });
    expect(Object.keys(like.favorite as object)).toEqual([
      "appVersion",
      "artUrl",
      "artist",
      "clientLikeId",
      "likedAt",
      "source",
      "title",
      "trackId",
    ]);
    expect(like.favorite).toMatchObject({
      appVersion: "0.1.4",
      source: "vlm-desktop",
      trackId: "t1",
    });
    const [unlike] = host.commands("delete_wordpress_like");
    expect(unlike.favorite).not.toHaveProperty("artUrl");
  });

  it("without the host: one request with the key in both headers", async () => {
    const fetch = vi.spyOn(globalThis, "fetch").mockResolvedValue(new Response("<html>ok</html>"));
    await createLikeDelivery(KEY, ENDPOINT).sendUnlike(record);
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe("/vlm-like-api"); // the tests' page is served from localhost
    expect(init).toMatchObject({
      method: "DELETE",
      headers: {
        Authorization: `Bearer ${KEY}`,
        "Content-Type": "application/json",
        "X-VLM-Like-Key": KEY,
      },
    });
    expect(JSON.parse(init?.body as string)).toMatchObject({ clientLikeId: "c1", trackId: "t1" });
  });

  it.each([
    ["POST", "sendLike", "WordPress like sync failed: 401"],
    ["DELETE", "sendUnlike", "WordPress like delete failed: 401"],
  ] as const)("a refused %s fails with the status", async (_method, operation, message) => {
    vi.spyOn(globalThis, "fetch").mockResolvedValue(new Response("{}", { status: 401 }));
    await expect(createLikeDelivery(KEY, ENDPOINT)[operation](record)).rejects.toThrow(
      new Error(message),
    );
  });

  it("with no like key sends nothing and succeeds", async () => {
    const host = installFakeHost();
    const fetch = vi.spyOn(globalThis, "fetch");
    await createLikeDelivery("", ENDPOINT).sendLike(record);
    removeFakeHost();
    await createLikeDelivery("", ENDPOINT).sendUnlike(record);
    expect(host.calls).toEqual([]);
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    ["127.0.0.1", "/vlm-like-api"],
    ["localhost", "/vlm-like-api"],
    ["[::1]", "/vlm-like-api"],
    ["127.0.0.2", ENDPOINT],
    ["player.example", ENDPOINT],
  ])("a page served from %s sends to %s", (host, url) => {
    expect(pageRequestUrl(ENDPOINT, host)).toBe(url);
  });
});
