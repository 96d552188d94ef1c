// The page's text files are expanded, rewritten and compressed again into a table of their
// own that lives as long as the process.
#include "startup/testing/moved_origin.hpp"

#include <brotli/encode.h>

#include <deque>
#include <span>
#include <vector>

#include "shell/assets/asset_store.hpp"

namespace vlm::startup {

namespace {

// Matches by substring, so "application/javascript", "application/json" and "image/svg+xml" count
// as text alongside "text/html". The comparison is case-sensitive.
bool is_text(std::string_view mime_type) {
  return mime_type.starts_with("text/") || mime_type.find("javascript") != std::string_view::npos ||
         mime_type.find("json") != std::string_view::npos ||
         mime_type.find("svg") != std::string_view::npos;
}

// Returns an empty string when the encoder fails. Even empty input encodes to at least one byte,
// so the caller can tell failure from a valid result.
std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(1, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    return {};
  out.resize(size);
  return out;
}

// The rewritten table and the bytes it points into.
struct MovedAssets {
  // A deque, because appending never moves existing strings; `table` holds raw pointers into them,
  // including short ones stored inside the string object.
  std::deque<std::string> bytes;
  std::vector<shell::EmbeddedAsset> table;
};

std::span<const shell::EmbeddedAsset> moved_assets(std::span<const shell::EmbeddedAsset> assets,
                                                   std::string_view from, std::string_view to) {
  // Meant for one call per process: another call would append to the same table, and that growth
  // could invalidate the span returned earlier.
  static MovedAssets moved;
  const shell::AssetStore store(assets);
  for (const shell::EmbeddedAsset& asset : assets) {
    shell::EmbeddedAsset copy = asset;
    if (is_text(asset.mime_type)) {
      if (auto served = store.find(asset.path)) {
        std::string text = replace_origin(std::move(served->bytes), from, to);
        std::string packed = compress(text);
        // If the lookup or the compression yields nothing, the entry keeps its original bytes and
        // sizes.
        if (!packed.empty()) {
          const std::string& kept = moved.bytes.emplace_back(std::move(packed));
          copy.data = reinterpret_cast<const unsigned char*>(kept.data());
          copy.size = kept.size();
          // Length of the rewritten text before compression; two replacements that each add 3
          // characters turn 1000 into 1006.
          copy.original_size = text.size();
        }
      }
    }
    moved.table.push_back(copy);
  }
  return moved.table;
}

}  // namespace

std::string replace_origin(std::string text, std::string_view from, std::string_view to) {
  // An empty `from` matches at every position, so the loop below would never end.
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

void move_station_origin(LaunchSettings& launch, const std::string& from, const std::string& to) {
  auto move = [&](std::string& address) { address = replace_origin(std::move(address), from, to); };
  station::StationSettings& station = launch.station;
  move(station.station_origin);
  move(station.like_endpoint);
  move(station.mix_feed_url);
  shell::AppContext& context = launch.context;
  move(context.updater.endpoint);
  for (std::string& address : context.web_view.new_window_addresses) move(address);
  // The new span points into static storage, so it stays valid after this function returns.
  context.assets = moved_assets(context.assets, from, to);
}

}  // namespace vlm::startup
