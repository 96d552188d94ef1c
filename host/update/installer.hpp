#pragma once
// Installs a downloaded update: checks that the installed folder is a bundle of the player's
// own, checks the signature against the build's key, unpacks the update next to the installed
// folder, checks that it is a newer build of this player for this machine, and swaps it in.
// Nothing is unpacked before the signature holds, and every failure leaves the installed folder
// as it was.
#include <atomic>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "update/safe_extract.hpp"

namespace vlm::update {

// The executable's place inside an installed folder.
inline constexpr std::string_view bundle_executable = "bin/radio-velmora-player";

// The installed folder of the running program: the parent of the executable's folder.
Result<std::filesystem::path> installed_folder_of(const std::filesystem::path& executable);

struct InstallRequest {
  std::span<const unsigned char> archive;
  std::string_view public_key_base64;            // the whole public key file, base64
  std::string_view signature_base64;             // the whole signature file, base64
  std::filesystem::path installed;               // the folder to replace
  std::string identifier;                        // the running build's, e.g. "org.example.player"
  std::string current_version;                   // the running build's; the update must be newer
  std::vector<std::string> platform_keys;        // this machine's, e.g. {"linux-x86_64-app", ...}
  const std::atomic<bool>* cancelled = nullptr;  // true stops the unpacking, e.g. at quit
  ExtractLimits limits;
};

// Refuses, naming the reason and changing nothing, when `installed` is a shared folder (/,
// /usr, /usr/local, /opt, the home folder, ~/.local), has no bundle manifest, or holds anything
// its manifest does not list; and when the update's own manifest names another identifier, a
// version that is not newer, or another platform, or its program is built for another machine.
// Otherwise unpacks into a staging folder beside `installed` and swaps the new folder in; the
// staging folder (with the old folder in it) is removed at the end, also on failure.
Status install_update(const InstallRequest& request);

// Only the signature check: decodes both texts and verifies the archive.
Status verify_update(std::span<const unsigned char> archive, std::string_view public_key_base64,
                     std::string_view signature_base64);

// Run at start, before any install: removes staging folders an install left beside
// `installed` when it was killed, and when it was killed between the two renames of the swap
// fallback (no `installed`, the old folder still in a staging folder), moves the old folder back.
Status recover_interrupted_install(const std::filesystem::path& installed);

}  // namespace vlm::update
