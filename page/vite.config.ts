/// <reference types="vitest/config" />
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The deployment profile is the single source of every address and key: the host's CMake
// build includes the same file. Only literal `set(NAME "value")` lines are read.
function readProfile(path: string): Record<string, string> {
  const values: Record<string, string> = {};
  const line = /^\s*set\(\s*(VLM_[A-Z0-9_]+)\s+"([^"]*)"\s*\)/;
  for (const text of readFileSync(path, "utf8").split("\n")) {
    const match = line.exec(text);
    if (match) values[match[1]] = match[2];
  }
  return values;
}

const profilePath = resolve(import.meta.dirname, process.env.VLM_PROFILE ?? "../deploy/demo.cmake");
const profile = readProfile(profilePath);
// Without the host the page asks its own server for the mix feed and, when served from
// loopback, sends likes to a local relay path; the dev and preview servers forward both to
// the station named by the profile.
const soundCloudFeedUrl = `${profile.VLM_MIX_FEED_ORIGIN}/users/soundcloud:users:${profile.VLM_SOUNDCLOUD_USER_ID}/sounds.rss`;
const pageServerProxy = {
  "/soundcloud-saturday-mix.rss": {
    target: soundCloudFeedUrl,
    changeOrigin: true,
    secure: false,
    ignorePath: true,
  },
  "/vlm-like-api": {
    target: `${profile.VLM_WEBSITE_ORIGIN}/wp-json/vlm-like/v1/likes`,
    changeOrigin: true,
    secure: false,
    ignorePath: true,
  },
};

const pageConfig = {
  stationOrigin: profile.VLM_STATION_ORIGIN,
  stationLanOrigin: profile.VLM_STATION_LAN_ORIGIN,
  websiteOrigin: profile.VLM_WEBSITE_ORIGIN,
  devLikeHost: profile.VLM_DEV_LIKE_HOST,
  likeKey: profile.VLM_LIKE_KEY ?? "",
  soundCloudSiteOrigin: profile.VLM_SOUNDCLOUD_SITE_ORIGIN,
  paypalUrl: profile.VLM_PAYPAL_URL,
  kofiUrl: profile.VLM_KOFI_URL,
};

export default defineConfig({
  plugins: [react()],
  define: { __VLM_PAGE_CONFIG__: JSON.stringify(pageConfig) },
  build: {
    outDir: process.env.VLM_PAGE_OUT_DIR ?? "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
  server: { host: "127.0.0.1", port: 1420, strictPort: true, proxy: pageServerProxy },
  preview: { host: "127.0.0.1", proxy: pageServerProxy },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
