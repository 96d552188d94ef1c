#pragma once
// Answers set through the control interface that replace a route's normal answer until reset.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vlm::demo {

struct RouteOverride {
  enum class Kind {
    fixed,  // `status`, `content_type`, `body` (any bytes)
    huge,   // `status`, `content_type`, `huge_bytes` bytes made while sending
    hang,   // read the request, never answer
  };
  Kind kind = Kind::fixed;
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::uint64_t huge_bytes = 0;
};

class RouteOverrides {
 public:
  void set(const std::string& path, RouteOverride answer);
  std::optional<RouteOverride> find(const std::string& path) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, RouteOverride> by_path_;
};

}  // namespace vlm::demo
