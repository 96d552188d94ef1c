#pragma once
// The website's likes endpoint: the key check and the book of every request received, which
// the control interface hands to tests.
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vlm::demo {

struct LikeRequest {
  std::string method;
  std::string like_key;       // X-VLM-Like-Key as received
  std::string authorization;  // Authorization as received
  std::string content_type;
  std::string body;
  bool accepted = false;
};

// Both headers must carry the key: X-VLM-Like-Key the key itself, Authorization
// "Bearer " + key. An empty expected key accepts nothing.
bool like_headers_match(const std::string& expected_key, const std::string& like_key,
                        const std::string& authorization);

inline constexpr const char* kLikeRefusedBody =
    R"({"code":"vlm_like_forbidden","message":"Invalid like key."})";

class LikeBook {
 public:
  void record(LikeRequest request);
  nlohmann::json to_json() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LikeRequest> requests_;
};

}  // namespace vlm::demo
