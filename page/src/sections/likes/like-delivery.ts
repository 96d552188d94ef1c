// Sends one like (or unlike) to the station's website: through the host when it is there,
// else with the page's own request, relayed by the page's server when served from loopback.
import { invoke, isHostAvailable } from "../../bridge/host-bridge";
import { LIKE_ENDPOINT, LIKE_KEY } from "../../config/page-config";
import { likePayload, type FavoriteRecord } from "./favorite-record";

export const PAGE_LIKE_RELAY_PATH = "/vlm-like-api";

const LOOPBACK_HOSTS = new Set(["127.0.0.1", "localhost", "[::1]"]);

export interface LikeDelivery {
  sendLike: (record: FavoriteRecord) => Promise<void>;
  sendUnlike: (record: FavoriteRecord) => Promise<void>;
}

/** Where the page's own request goes: a development server on loopback relays it. */
export function pageRequestUrl(endpoint: string, pageHost = window.location.hostname): string {
  return LOOPBACK_HOSTS.has(pageHost) ? PAGE_LIKE_RELAY_PATH : endpoint;
}

async function pageRequest(
  method: "POST" | "DELETE",
  endpoint: string,
  key: string,
  record: FavoriteRecord,
): Promise<void> {
  const response = await fetch(pageRequestUrl(endpoint), {
    method,
    headers: {
      Authorization: `Bearer ${key}`,
      "Content-Type": "application/json",
      "X-VLM-Like-Key": key,
    },
    body: JSON.stringify(likePayload(record)),
  });
  if (!response.ok) {
    const failed =
      method === "POST" ? "WordPress like sync failed: " : "WordPress like delete failed: ";
    throw new Error(`${failed}${response.status}`);
  }
  // The website's answer carries nothing the store needs; an answer that is not JSON is fine.
  await response.json().catch(() => undefined);
}

export function createLikeDelivery(
  key: string = LIKE_KEY,
  endpoint: string = LIKE_ENDPOINT,
): LikeDelivery {
  const send = async (method: "POST" | "DELETE", record: FavoriteRecord) => {
    if (key === "") return; // like sync is off for this build
    if (isHostAvailable()) {
      const command = method === "POST" ? "sync_wordpress_like" : "delete_wordpress_like";
      await invoke(command, { apiKey: key, endpoint, favorite: likePayload(record) });
      return;
    }
    await pageRequest(method, endpoint, key, record);
  };
  return {
    sendLike: (record) => send("POST", record),
    sendUnlike: (record) => send("DELETE", record),
  };
}
