#pragma once
// minisign public keys and signatures, and checking a signature over a file's bytes with
// libsodium. The readers take bytes so that any input can be thrown at them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace vlm::update {

struct MinisignPublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

enum class SignatureKind {
  prehashed,  // "ED": Ed25519 over the BLAKE2b-512 of the file
  legacy,     // "Ed": Ed25519 over the file itself
};

struct MinisignSignature {
  SignatureKind kind = SignatureKind::prehashed;
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<unsigned char, 64> global_signature{};
};

// The text of a public key file ("untrusted comment: ..." then the base64 key line); a lone
// key line is accepted too.
Result<MinisignPublicKey> parse_public_key(std::string_view text);
// The text of a signature file: untrusted comment, signature line, trusted comment, global
// signature line.
Result<MinisignSignature> parse_signature(std::string_view text);
Result<MinisignSignature> parse_signature(std::span<const unsigned char> bytes);

// Standard base64 with padding, as one string (no line breaks); an error on anything else.
Result<std::string> decode_base64(std::string_view text);

// Checks the key id, the signature over `data` and the global signature over the signature
// and the trusted comment.
Status verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature,
                        std::span<const unsigned char> data);

}  // namespace vlm::update
