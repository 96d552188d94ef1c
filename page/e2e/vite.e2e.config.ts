// The page's own build plus a bare engine page for the browser tests, which read state that
// the real interface does not show (the analyser's data, every status the engine passed).
import { resolve } from "node:path";
import { defineConfig, mergeConfig } from "vite";
import pageConfig from "../vite.config";

export default mergeConfig(
  pageConfig,
  defineConfig({
    root: resolve(import.meta.dirname, ".."),
    build: {
      rollupOptions: {
        input: {
          main: resolve(import.meta.dirname, "../index.html"),
          harness: resolve(import.meta.dirname, "harness/index.html"),
        },
      },
    },
  }),
);
