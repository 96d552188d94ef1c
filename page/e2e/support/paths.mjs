// Where the browser tests and the bench keep their files: all under page/test-results/, but
// for a short-lived TMPDIR in the system's temporary folder.
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const pageDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const repoDir = resolve(pageDir, "..");
export const resultsDir = join(pageDir, "test-results");
export const buildDir = process.env.VLM_BUILD_DIR ?? join(repoDir, "build");

/** A fresh folder under test-results/ for one run; the caller may delete it. */
export function freshRunDir(prefix) {
  mkdirSync(resultsDir, { recursive: true });
  return mkdtempSync(join(resultsDir, `${prefix}-`));
}

/**
 * HOME and XDG folders inside `runDir`, so no tool writes outside the work tree, and a fresh
 * TMPDIR of its own that the caller removes. TMPDIR alone lives in the system's temporary
 * folder: Chromium puts a Unix socket there, and a socket's path may not pass 107 bytes,
 * which a checkout a few folders deep already reaches inside `runDir`.
 */
export function containedEnv(runDir) {
  const dirs = {
    HOME: join(runDir, "home"),
    TMPDIR: mkdtempSync(join(tmpdir(), "vlm-e2e-")),
    XDG_CONFIG_HOME: join(runDir, "xdg-config"),
    XDG_CACHE_HOME: join(runDir, "xdg-cache"),
    XDG_DATA_HOME: join(runDir, "xdg-data"),
    npm_config_cache: join(runDir, "npm-cache"),
  };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true });
  return { ...process.env, ...dirs };
}
