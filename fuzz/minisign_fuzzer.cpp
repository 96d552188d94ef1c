// minisign signature and public key files as a download may carry them, then a check of the
// signature against a fixed key over the input itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "update/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto signature = vlm::update::parse_signature(std::span<const unsigned char>(data, size));
  auto key = vlm::update::parse_public_key(text);
  (void)vlm::update::decode_base64(text);
  if (signature) {
    const vlm::update::MinisignPublicKey fixed_key{};
    (void)vlm::update::verify_signature(key ? *key : fixed_key, *signature,
                                        std::span<const unsigned char>(data, size));
  }
  return 0;
}
