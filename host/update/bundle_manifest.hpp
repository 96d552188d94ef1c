#pragma once
// The manifest an install writes into the player's own folder: who the bundle is, which
// version and platform it was built for, and every file the install put there. The updater
// replaces only folders whose contents it lists, and reads the same file from an update archive.
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "update/semver.hpp"

namespace vlm::update {

// Relative to the bundle folder. Beside the player's other shared files, under the package
// name rather than the identifier, since ~/.local/share/<identifier> is the web view's storage.
inline constexpr std::string_view bundle_manifest_path =
    "share/radio-velmora-player/bundle-manifest.json";

inline constexpr std::size_t max_manifest_bytes = std::size_t{8} << 20;
inline constexpr std::size_t max_manifest_files = 100'000;
inline constexpr std::size_t max_manifest_path_bytes = 4096;

struct BundleManifest {
  std::string identifier;
  Version version;
  std::string platform;  // e.g. "linux-x86_64-app"
  // Relative paths without "." or ".." parts, unique, sorted; never the manifest itself.
  std::vector<std::string> files;
  // Every folder that holds a listed file, e.g. "bin", "share", "share/applications".
  std::set<std::string> folders;
};

// Reads format 1: {"format": 1, "identifier", "version", "platform", "files": [...]}. Members
// it does not know are ignored, so a later build may add some without breaking older updaters.
Result<BundleManifest> parse_bundle_manifest(std::string_view text);

// The manifest of the bundle at `folder`; it must be a regular file, not a link.
Result<BundleManifest> read_bundle_manifest(const std::filesystem::path& folder);

enum class ListedFiles {
  may_be_missing,  // an installed folder: a removed file does no harm
  all_present,     // an unpacked update: it must be exactly what its manifest says
};

// Whether `folder` holds only what `manifest` lists (the manifest file aside): every file,
// link and folder inside it must be listed or lead to a listed file. Links are not followed.
Status check_folder_against_manifest(const std::filesystem::path& folder,
                                     const BundleManifest& manifest, ListedFiles listed);

}  // namespace vlm::update
