// Starts the demo station for one test run and drives its plain-HTTP control interface.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { startGroup, stopGroup } from "./processes.mjs";
import { waitFor } from "./wait.mjs";

export const STATION_BUILD_HINT =
  "build it from the checkout with: cmake -S . -B build && " +
  "cmake --build build --target vlm-demo-station -j2 (another folder: set VLM_BUILD_DIR)";

/**
 * Runs the station binary of `buildDir` on `port` (its TLS certificate names 127.0.0.1),
 * with the control interface on a free port, and waits until both listen.
 */
export async function startDemoStation({ buildDir, port, runDir, env, trackSeconds = 600 }) {
  const binary = join(buildDir, "demo-station", "vlm-demo-station");
  const tls = join(buildDir, "demo-tls");
  const media = join(buildDir, "demo-media");
  for (const needed of [binary, join(tls, "server.pem"), media]) {
    if (!existsSync(needed)) throw new Error(`missing ${needed}; ${STATION_BUILD_HINT}`);
  }
  const portFile = join(runDir, "station-ports");
  const args = [
    "--cert",
    join(tls, "server.pem"),
    "--key",
    join(tls, "server.key"),
    "--media",
    media,
    "--port",
    String(port),
    "--control-port",
    "0",
    "--port-file",
    portFile,
    "--track-seconds",
    String(trackSeconds),
  ];
  const started = startGroup(binary, args, { env, cwd: runDir });
  let ports;
  try {
    ports = await waitFor(
      () => {
        if (started.child.exitCode !== null) {
          throw new Error(`the demo station exited: ${started.output()}`);
        }
        if (!existsSync(portFile)) return null;
        const [tlsPort, controlPort] = readFileSync(portFile, "utf8")
          .trim()
          .split(/\s+/)
          .map(Number);
        return controlPort > 0 ? { tlsPort, controlPort } : null;
      },
      { limitMs: 20000, what: "the demo station's port file" },
    );
  } catch (failure) {
    await stopGroup(started.child);
    throw failure;
  }
  const controlOrigin = `http://127.0.0.1:${ports.controlPort}`;

  async function control(method, path, body) {
    const response = await fetch(`${controlOrigin}${path}`, {
      method,
      body,
      signal: AbortSignal.timeout(5000),
    });
    if (!response.ok) {
      throw new Error(
        `station control ${method} ${path}: ${response.status} ${await response.text()}`,
      );
    }
    return response;
  }

  return {
    origin: `https://127.0.0.1:${ports.tlsPort}`,
    /** Makes `path` answer `status` with an empty body until reset. */
    failRoute: (path, status = 404) =>
      control("PUT", `/routes?${new URLSearchParams({ path, status: String(status) })}`),
    /** Makes `path` answer 200 with `body` (a JSON text) until reset. */
    answerRoute: (path, body) =>
      control("PUT", `/routes?${new URLSearchParams({ path, status: "200" })}`, body),
    /** Ends every stream being sent right now (MP3 listeners, segment downloads). */
    cutStreams: () => control("POST", "/cut-streams"),
    reset: () => control("POST", "/reset"),
    /** Every request the likes endpoint received: method, key headers, body, accepted. */
    likes: async () => (await control("GET", "/likes")).json(),
    forgetLikes: () => control("DELETE", "/likes"),
    stop: () => stopGroup(started.child),
  };
}
