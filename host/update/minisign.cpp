/*
 * Reads minisign key and signature texts into fixed-size structs and verifies data against them
 * with libsodium. Both parsers split the text with lines_of and pass the base64 lines to
 * decode_exact, which accepts one exact length, so the fixed offsets used afterwards stay in
 * range. verify_signature then needs three things to hold: equal key ids, the signature over the
 * data, and the global signature over that signature and the trusted comment.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace vlm::update {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool sodium_ready() {
  // sodium_init answers 1 when the library was already initialised, so only a negative value is a
  // failure. The static makes the call happen once, even with several threads.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Splits into lines, dropping one trailing "\r" from each and a final empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them. "a\r\nb\n" gives "a" and "b"; "a\n\n"
  // gives "a" and an empty line, which the parsers' line counts then reject.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

template <std::size_t N>
Result<std::array<unsigned char, N>> decode_exact(std::string_view base64, std::string_view what) {
  auto bytes = decode_base64(base64);
  if (!bytes || bytes->size() != N) return make_error("Invalid minisign " + std::string(what));
  std::array<unsigned char, N> out{};
  std::memcpy(out.data(), bytes->data(), N);
  return out;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  if (!sodium_ready()) return make_error("The signature library could not start");
  // Three bytes for each full group of four characters, plus three for a partial group: 56
  // characters get 45 bytes of room, and `length` later cuts the string to the 42 decoded.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first foreign character and still reports
  // success, so the comparison with the end of the text is what refuses trailing characters.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return make_error("Invalid base64 text");
  out.resize(length);
  return out;
}

Result<MinisignPublicKey> parse_public_key(std::string_view text) {
  auto lines = lines_of(text);
  if (!lines.empty() && lines.front().starts_with(untrusted_prefix)) lines.erase(lines.begin());
  if (lines.size() != 1) return make_error("Invalid minisign public key");
  // 42 bytes: two for the algorithm, eight for the key id from offset 2, and 32 for the key from
  // offset 10. A signature line has the same start with 64 bytes after it, 74 in all.
  auto raw = decode_exact<42>(lines.front(), "public key");
  if (!raw) return Error{raw.error()};
  if ((*raw)[0] != 'E' || (*raw)[1] != 'd')
    return make_error("Unsupported minisign public key algorithm");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<MinisignSignature> parse_signature(std::span<const unsigned char> bytes) {
  return parse_signature(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<MinisignSignature> parse_signature(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) ||
      !lines[2].starts_with(trusted_prefix))
    return make_error("Invalid minisign signature");
  auto raw = decode_exact<74>(lines[1], "signature");
  if (!raw) return Error{raw.error()};
  auto global = decode_exact<64>(lines[3], "global signature");
  if (!global) return Error{global.error()};

  MinisignSignature signature;
  if ((*raw)[0] == 'E' && (*raw)[1] == 'D')
    signature.kind = SignatureKind::prehashed;
  else if ((*raw)[0] == 'E' && (*raw)[1] == 'd')
    signature.kind = SignatureKind::legacy;
  else
    return make_error("Unsupported minisign signature algorithm");
  std::memcpy(signature.key_id.data(), raw->data() + 2, 8);
  std::memcpy(signature.signature.data(), raw->data() + 10, 64);
  // Copied because `lines` only views the caller's text. The prefix is left out, as the global
  // signature covers the comment without it.
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  signature.global_signature = *global;
  return signature;
}

Status verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature,
                        std::span<const unsigned char> data) {
  if (!sodium_ready()) return make_error("The signature library could not start");
  // The id only tells which key was meant and proves nothing; comparing it first gives a clearer
  // error than a failed verification would.
  if (key.key_id != signature.key_id) return make_error("The signature was made with another key");

  int verified;
  if (signature.kind == SignatureKind::prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                           key.key.data());
  } else {
    verified = crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(),
                                           key.key.data());
  }
  if (verified != 0) return make_error("The signature does not match the download");

  // The signed message is the 64 signature bytes followed directly by the comment, so a 20-byte
  // comment makes 84 bytes. This ties the comment to this one signature.
  std::vector<unsigned char> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(),
                                  global_message.size(), key.key.data()) != 0)
    return make_error("The signature's trusted comment does not match its global signature");
  return Status::success();
}

}  // namespace vlm::update
