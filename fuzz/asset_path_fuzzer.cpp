// The page asset lookup with any request path the web view may hand over.
#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/asset_store.hpp"

namespace {

// compressed owns the bytes that the entries in table point into, so the two must live and stay in
// place together.
struct Fixture {
  std::vector<std::string> compressed;
  std::vector<vlm::shell::EmbeddedAsset> table;
};

std::string brotli(std::string_view text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
  // Goes in as the room available, the worst case for this input, and comes back as the bytes
  // written, to which the string is then cut.
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             text.size(), reinterpret_cast<const uint8_t*>(text.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    std::abort();
  }
  out.resize(size);
  return out;
}

const Fixture& fixture() {
  // Built on the first input and kept for the life of the process, so the pointers in the table
  // stay valid for each store.
  static const Fixture* made = [] {
    auto* f = new Fixture;
    const std::vector<std::pair<std::string_view, std::string_view>> files{
        {"/index.html", "<!doctype html><title>x</title>"},
        {"/assets/index-abc.js", "console.log(1)"},
        {"/assets/empty.css", ""}};
    // Without the reserve, a growing vector would move its strings, and a short string keeps its
    // bytes inside the object, so earlier table pointers would dangle.
    f->compressed.reserve(files.size());
    for (const auto& [path, text] : files) {
      f->compressed.push_back(brotli(text));
      const std::string& bytes = f->compressed.back();
      f->table.push_back({path, "text/plain", reinterpret_cast<const unsigned char*>(bytes.data()),
                          bytes.size(), text.size()});
    }
    return f;
  }();
  return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vlm::shell::AssetStore store(fixture().table);
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  auto served = store.find(path);
  // "/" and the empty path are exempt because the table has no entries under those names, yet the
  // store may answer them.
  if (served && path != "/" && !path.empty()) {
    // Only exact table paths are served.
    bool listed = false;
    for (const auto& asset : fixture().table) listed |= asset.path == path;
    if (!listed) std::abort();
  }
  return 0;
}
