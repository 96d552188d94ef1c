/*
 * Finds a page file by walking the table and decompresses it in one call; nothing is cached, so
 * each request decodes again.
 */
#include "shell/assets/asset_store.hpp"

#include <brotli/decode.h>

namespace vlm::shell {

std::optional<ServedAsset> AssetStore::find(std::string_view request_path) const {
  if (request_path.empty() || request_path == "/") request_path = "/index.html";
  for (const EmbeddedAsset& asset : table_) {
    if (asset.path != request_path) continue;
    std::string bytes(asset.original_size, '\0');
    // Goes in as the buffer's capacity and comes back as the bytes written, so data longer or
    // shorter than recorded counts as not found.
    size_t decoded_size = bytes.size();
    const auto result = BrotliDecoderDecompress(asset.size, asset.data, &decoded_size,
                                                reinterpret_cast<uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.original_size)
      return std::nullopt;
    return ServedAsset{std::string(asset.mime_type), std::move(bytes)};
  }
  return std::nullopt;
}

}  // namespace vlm::shell
