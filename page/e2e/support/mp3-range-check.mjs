// The demo station's endless MP3 answers a "Range: bytes=0-" request (which Chromium's media
// loader always sends) with 206 and no Content-Range, and Chromium then rejects the stream as
// a format error. Real streaming servers answer 200. Until the station does, the tests strip
// the Range header from MP3 requests; the check makes the workaround vanish once it is fixed.
import { readFileSync } from "node:fs";
import { request } from "node:https";
import { join } from "node:path";

export function mp3RangeIsBroken({ origin, buildDir }) {
  const ca = readFileSync(join(buildDir, "demo-tls", "ca.pem"));
  return new Promise((resolve, reject) => {
    const req = request(
      `${origin}/listen/radio_velmora/vlm.mp3`,
      { ca, headers: { Range: "bytes=0-" }, timeout: 5000 },
      (res) => {
        resolve(res.statusCode === 206 && res.headers["content-range"] === undefined);
        res.destroy();
      },
    );
    req.on("timeout", () => req.destroy(new Error("MP3 range check timed out")));
    req.on("error", reject);
    req.end();
  });
}

export async function stripMp3Range(context) {
  await context.route("**/listen/radio_velmora/vlm.mp3", (route) => {
    const headers = { ...route.request().headers() };
    delete headers.range;
    return route.continue({ headers });
  });
}
