import {
  STATION_LAN_ORIGIN,
  STATION_LAN_ORIGIN_WITH_PORT,
  STATION_ORIGIN,
} from "../config/page-config";

function escapeForPattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

// An origin matches only where it is not merely the start of a longer port or host name:
// "https://10.0.0.5" must not match inside "https://10.0.0.50".
const withPort = new RegExp(`${escapeForPattern(STATION_LAN_ORIGIN_WITH_PORT)}(?![0-9])`, "g");
const withoutPort = new RegExp(`${escapeForPattern(STATION_LAN_ORIGIN)}(?![A-Za-z0-9.-])`, "g");

/**
 * Artwork addresses that name the station server by its private-network address point at
 * its public origin instead. The form with the port goes first so that the port does not
 * survive the second replacement; any other port is kept.
 */
export function rewriteArtworkUrl(url: string): string {
  return url.replace(withPort, () => STATION_ORIGIN).replace(withoutPort, () => STATION_ORIGIN);
}
