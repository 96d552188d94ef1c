/*
 * Checks the key headers of a like request and keeps received requests in order of arrival.
 * Recording, listing and clearing take the same mutex, so server threads can record while the list
 * is read.
 */
#include "likes.hpp"

#include <nlohmann/json.hpp>

namespace vlm::demo {
namespace {

// Compares in time independent of where the texts first differ.
bool same_text(const std::string& a, const std::string& b) {
  // A length mismatch counts from the start, because the shorter text is padded with zeros and a
  // trailing zero byte would otherwise go unnoticed.
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  const std::size_t length = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    difference |= static_cast<unsigned char>(x ^ y);
  }
  return difference == 0;
}

}  // namespace

bool like_headers_match(const std::string& expected_key, const std::string& like_key,
                        const std::string& authorization) {
  // Without this, an empty key header together with a bare "Bearer " would match an empty key.
  if (expected_key.empty()) return false;
  // Both comparisons run before they are combined, so a wrong key does not skip the second one.
  const bool key_ok = same_text(like_key, expected_key);
  const bool bearer_ok = same_text(authorization, "Bearer " + expected_key);
  return key_ok && bearer_ok;
}

void LikeBook::record(LikeRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
}

nlohmann::json LikeBook::to_json() const {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (const LikeRequest& r : requests_) {
    list.push_back({{"method", r.method},
                    {"like_key", r.like_key},
                    {"authorization", r.authorization},
                    {"content_type", r.content_type},
                    {"body", r.body},
                    {"accepted", r.accepted}});
  }
  return list;
}

void LikeBook::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace vlm::demo
