// Builds the page (the player plus the engine harness) with a station profile and serves the
// build with `vite preview` on a free loopback port.
import { execFile } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { pageDir, repoDir } from "./paths.mjs";
import { startGroup, stopGroup } from "./processes.mjs";
import { freePort, waitFor } from "./wait.mjs";

const run = promisify(execFile);
const viteBin = join(pageDir, "node_modules", ".bin", "vite");
const e2eConfig = join(pageDir, "e2e", "vite.e2e.config.ts");
const DEMO_ORIGIN = "https://127.0.0.1:47443";

/**
 * The demo profile with the station moved to `stationPort`, so a run never collides with a
 * demo station that something else keeps on the usual port.
 */
export function writeProfile(runDir, stationPort) {
  const demo = readFileSync(join(repoDir, "deploy", "demo.cmake"), "utf8");
  const path = join(runDir, "e2e-profile.cmake");
  writeFileSync(path, demo.split(DEMO_ORIGIN).join(`https://127.0.0.1:${stationPort}`));
  return path;
}

export async function buildPage({ runDir, profile, env }) {
  const outDir = join(runDir, "dist");
  await run(viteBin, ["build", "--config", e2eConfig, "--logLevel", "warn"], {
    cwd: pageDir,
    env: { ...env, VLM_PAGE_OUT_DIR: outDir, VLM_PROFILE: profile },
    timeout: 180000,
    maxBuffer: 16 * 1024 * 1024,
  });
  return outDir;
}

export async function startPreview({ outDir, profile, env }) {
  const port = await freePort();
  const args = ["preview", "--config", e2eConfig, "--host", "127.0.0.1"];
  args.push("--port", String(port), "--strictPort");
  const started = startGroup(viteBin, args, {
    cwd: pageDir,
    env: { ...env, VLM_PAGE_OUT_DIR: outDir, VLM_PROFILE: profile },
  });
  const origin = `http://127.0.0.1:${port}`;
  try {
    await waitFor(
      async () => {
        if (started.child.exitCode !== null) {
          throw new Error(`vite preview exited: ${started.output()}`);
        }
        try {
          return (await fetch(origin, { signal: AbortSignal.timeout(1000) })).ok;
        } catch {
          return false;
        }
      },
      { limitMs: 30000, what: "vite preview" },
    );
  } catch (failure) {
    await stopGroup(started.child);
    throw failure;
  }
  return { origin, stop: () => stopGroup(started.child) };
}
