#pragma once
// The media made by media/make-media.sh, read into memory once at start so that serving never
// touches the disk and no request path ever reaches the file system.
#include <map>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vlm::demo {

struct HlsSegment {
  double duration_seconds = 0;
  std::string bytes;
  bool discontinuity = false;  // the loop's index puts #EXT-X-DISCONTINUITY before it
};

// One segment of an HLS media playlist.
struct VodEntry {
  double duration_seconds = 0;
  std::string uri;
  bool discontinuity = false;
};

struct MediaLibrary {
  std::vector<HlsSegment> hls_loop;    // played in order, then again from the start
  std::string mp3_loop;                // whole MP3 frames at a constant bit rate
  std::map<int, std::string> mixes;    // number -> MP3 bytes
  std::map<int, std::string> artwork;  // number -> PNG bytes
};

// Reads `dir`; a missing or unreadable part is an error sentence naming the file.
Result<MediaLibrary> load_media_library(const std::string& dir);

// The segment list of an HLS media playlist: "#EXTINF:<seconds>," lines each followed by a URI,
// and "#EXT-X-DISCONTINUITY" before a segment whose encoding starts over.
Result<std::vector<VodEntry>> parse_vod_playlist(const std::string& text);

}  // namespace vlm::demo
