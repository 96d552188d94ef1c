// Every address and key of the page comes from the deployment profile at build time.
declare const __VLM_PAGE_CONFIG__: {
  stationOrigin: string;
  stationLanOrigin: string;
  websiteOrigin: string;
  devLikeHost: string;
  likeKey: string;
  soundCloudSiteOrigin: string;
  paypalUrl: string;
  kofiUrl: string;
};

const profile = __VLM_PAGE_CONFIG__;

export const APP_VERSION = "0.1.4";
export const LIKE_SOURCE = "vlm-desktop";

export const STATION_ORIGIN = profile.stationOrigin;
export const NOW_PLAYING_URL = `${STATION_ORIGIN}/api/nowplaying/1`;
export const SCHEDULE_URL = `${STATION_ORIGIN}/api/station/1/schedule`;
export const HLS_STREAM_URL = `${STATION_ORIGIN}/hls/radio_velmora/live.m3u8`;
export const MP3_STREAM_URL = `${STATION_ORIGIN}/listen/radio_velmora/vlm.mp3`;
export const STATION_LAN_ORIGIN_WITH_PORT = `${profile.stationLanOrigin}:10443`;
export const STATION_LAN_ORIGIN = profile.stationLanOrigin;

export const WEBSITE_ORIGIN = profile.websiteOrigin;
export const LIKE_ENDPOINT = `${WEBSITE_ORIGIN}/wp-json/vlm-like/v1/likes`;
export const LIKE_KEY = profile.likeKey;

export const RECORDS_COLLECTION_URL = `${profile.soundCloudSiteOrigin}/radiovelmora/sets/vlm-originals-vlm-productions`;
export const PAYPAL_URL = profile.paypalUrl;
export const KOFI_URL = profile.kofiUrl;
