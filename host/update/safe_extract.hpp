#pragma once
// Unpacks a gzip-compressed tar archive into a folder without letting any entry land outside
// it: every path is checked and rewritten under the folder, and links that lead out refuse the
// whole archive.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "core/result.hpp"

namespace vlm::update {

struct ExtractLimits {
  std::uint64_t max_total_bytes = std::uint64_t{4} << 30;
  std::uint64_t max_entries = 100'000;
};

// `destination` must be an existing, empty folder. The archive must hold exactly one top-level
// folder; the answer is that folder's path under `destination`. On an error the destination
// may hold part of the archive: the caller removes it. Modes keep at most 0755: no set-ID
// bits, nothing writable by others. When `cancelled` turns true the unpacking stops between
// entries (or between blocks of a large one) with an error.
Result<std::filesystem::path> extract_single_folder_archive(
    std::span<const unsigned char> archive, const std::filesystem::path& destination,
    const ExtractLimits& limits = {}, const std::atomic<bool>* cancelled = nullptr);

inline constexpr std::string_view extract_cancelled_error = "The update was cancelled";

}  // namespace vlm::update
