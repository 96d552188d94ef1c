// hls.js publishes its light build (no subtitles, alternate audio, DRM or CMCD, none of
// which a live audio stream uses) without types of its own; its API is the full build's.
declare module "hls.js/light" {
  export { default } from "hls.js";
}
