#pragma once
// Puts a new folder in the place of an installed one in one step, and back again.
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/result.hpp"

namespace vlm::update {

enum class SwapMethod {
  exchange,     // renameat2(RENAME_EXCHANGE); falls back to rename_pair where unsupported
  rename_pair,  // installed -> aside, replacement -> installed, aside -> replacement
};

// rename_pair's aside folder is the replacement's path followed by this. A process killed
// between its first two renames leaves no installed folder and the old one under that name.
inline constexpr std::string_view aside_suffix = ".old";

// Afterwards `installed` holds what `replacement` held and `replacement` holds the old folder.
// Both must be on one filesystem. On an error both paths hold what they held before.
Status exchange_folders(const std::filesystem::path& installed,
                        const std::filesystem::path& replacement,
                        SwapMethod method = SwapMethod::exchange);

// Exchanges the folders, then runs `check` on the installed path; when it fails, exchanges them
// back so that the old folder is in place again, and answers the check's error.
Status swap_in_folder(const std::filesystem::path& installed,
                      const std::filesystem::path& replacement,
                      const std::function<Status(const std::filesystem::path&)>& check,
                      SwapMethod method = SwapMethod::exchange);

}  // namespace vlm::update
