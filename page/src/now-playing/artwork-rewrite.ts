import {
  STATION_LAN_ORIGIN,
  STATION_LAN_ORIGIN_WITH_PORT,
  STATION_ORIGIN,
} from "../config/page-config";

/**
 * Artwork addresses that name the station server by its private-network address point at
 * its public origin instead. The form with the port goes first so that the port does not
 * survive the second replacement.
 */
export function rewriteArtworkUrl(url: string): string {
  return url
    .split(STATION_LAN_ORIGIN_WITH_PORT)
    .join(STATION_ORIGIN)
    .split(STATION_LAN_ORIGIN)
    .join(STATION_ORIGIN);
}
