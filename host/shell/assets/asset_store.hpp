#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/assets/asset_table.hpp"

namespace vlm::shell {

struct ServedAsset {
  std::string mime_type;
  std::string bytes;
};

// Looks request paths up in the table and expands the stored bytes. Only exact table paths
// are served ("/" means "/index.html"); nothing is normalised, so "/assets/../index.html"
// or an encoded variant is simply not found.
class AssetStore {
 public:
  explicit AssetStore(std::span<const EmbeddedAsset> table) : table_(table) {}

  std::optional<ServedAsset> find(std::string_view request_path) const;
  std::size_t size() const { return table_.size(); }

 private:
  std::span<const EmbeddedAsset> table_;
};

}  // namespace vlm::shell
