/*
 * Loads the station's media folder for serving from memory. The HLS index is parsed first, because
 * its order and durations decide which segment files are read and how they are played; the MP3
 * loop, the numbered mixes and the artwork follow. Each step returns its error at once, so a
 * caller gets either a filled library or one message, not a partial result.
 */
#include "media_library.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vlm::demo {
namespace {

namespace fs = std::filesystem;

Result<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return make_error("cannot read " + path.string());
  std::ostringstream bytes;
  // An empty file comes back as an empty string, not as an error, so a caller that needs content
  // has to test for it.
  bytes << in.rdbuf();
  if (in.bad()) return make_error("cannot read " + path.string());
  return bytes.str();
}

// Files named <n><extension> in `dir`, by number.
Result<std::map<int, std::string>> read_numbered(const fs::path& dir, const std::string& ext) {
  std::map<int, std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const fs::path& path = entry.path();
    const std::string stem = path.stem().string();
    // At most six digits are accepted, which keeps std::stoi within the range of int. Leading
    // zeros are allowed: 007.png becomes number 7.
    if (path.extension() != ext || stem.empty() ||
        stem.find_first_not_of("0123456789") != std::string::npos || stem.size() > 6) {
      continue;
    }
    auto bytes = read_file(path);
    if (!bytes) return make_error(bytes.error());
    // If two names give the same number, such as 1.mp3 and 01.mp3, emplace keeps the one met
    // first, and directory order is unspecified.
    files.emplace(std::stoi(stem), std::move(*bytes));
  }
  // A folder that cannot be opened yields no entries and sets ec, so this test comes before the
  // one for an empty result and reports the real cause.
  if (ec) return make_error("cannot list " + dir.string() + ": " + ec.message());
  if (files.empty()) return make_error("no " + ext + " files in " + dir.string());
  return files;
}

}  // namespace

// Tags apply to the next URI line, so their values are carried in `pending` and `discontinuity`
// until one arrives. A discontinuity tag, then "#EXTINF:4.0,", then "b.ts" gives the entry 4.0,
// b.ts, true. Other tags are skipped.
Result<std::vector<VodEntry>> parse_vod_playlist(const std::string& text) {
  std::vector<VodEntry> segments;
  std::istringstream lines(text);
  std::string line;
  double pending = -1;
  bool discontinuity = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "#EXT-X-DISCONTINUITY") {
      discontinuity = true;
    } else if (line.rfind("#EXTINF:", 0) == 0) {
      char* end = nullptr;
      // The number starts after the eight characters of the tag, and strtod stops at the comma:
      // "#EXTINF:9.6,title" gives 9.6. If `end` has not moved, there was no number.
      pending = std::strtod(line.c_str() + 8, &end);
      if (end == line.c_str() + 8 || pending <= 0) {
        return make_error("bad segment duration line \"" + line + "\"");
      }
    } else if (!line.empty() && line[0] != '#') {
      if (pending <= 0) return make_error("segment \"" + line + "\" has no duration");
      // load_media_library joins this name to the hls folder, so a separator or ".." could lead
      // out of it. A name like "a..ts" is refused too.
      if (line.find('/') != std::string::npos || line.find("..") != std::string::npos) {
        return make_error("segment \"" + line + "\" is not a plain file name");
      }
      segments.push_back({pending, line, discontinuity});
      // Both values are used up here: the next segment needs its own duration line, and a
      // discontinuity marks one segment only.
      pending = -1;
      discontinuity = false;
    }
  }
  if (segments.empty()) return make_error("the playlist lists no segments");
  return segments;
}

Result<MediaLibrary> load_media_library(const std::string& dir_text) {
  const fs::path dir(dir_text);
  MediaLibrary media;

  auto index = read_file(dir / "hls" / "index.m3u8");
  if (!index) return make_error(index.error());
  auto listed = parse_vod_playlist(*index);
  if (!listed) return make_error("hls/index.m3u8: " + listed.error());
  for (const VodEntry& entry : *listed) {
    auto bytes = read_file(dir / "hls" / entry.uri);
    if (!bytes) return make_error(bytes.error());
    media.hls_loop.push_back({entry.duration_seconds, std::move(*bytes), entry.discontinuity});
  }

  auto mp3 = read_file(dir / "stream" / "loop.mp3");
  if (!mp3) return make_error(mp3.error());
  if (mp3->empty()) return make_error("stream/loop.mp3 is empty");
  media.mp3_loop = std::move(*mp3);

  auto mixes = read_numbered(dir / "mixes", ".mp3");
  if (!mixes) return make_error(mixes.error());
  media.mixes = std::move(*mixes);

  auto art = read_numbered(dir / "art", ".png");
  if (!art) return make_error(art.error());
  media.artwork = std::move(*art);
  return media;
}

}  // namespace vlm::demo
