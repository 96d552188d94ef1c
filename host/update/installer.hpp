#pragma once
// Installs a downloaded update: checks its signature against the build's key, unpacks it next
// to the installed folder and swaps it in. Nothing is unpacked before the signature holds, and
// every failure leaves the installed folder as it was.
#include <filesystem>
#include <span>
#include <string_view>

#include "core/result.hpp"
#include "update/safe_extract.hpp"

namespace vlm::update {

// The executable's place inside an installed folder.
inline constexpr std::string_view bundle_executable = "bin/radio-velmora-player";

// The installed folder of the running program: the parent of the executable's folder.
Result<std::filesystem::path> installed_folder_of(const std::filesystem::path& executable);

struct InstallRequest {
  std::span<const unsigned char> archive;
  std::string_view public_key_base64;  // the whole public key file, base64
  std::string_view signature_base64;   // the whole signature file, base64
  std::filesystem::path installed;     // the folder to replace
  ExtractLimits limits;
};

// Checks the signature, then unpacks into a staging folder beside `installed` and swaps the new
// folder in; the staging folder (with the old folder in it) is removed at the end, also on
// failure. Errors name the step that failed.
Status install_update(const InstallRequest& request);

// Only the signature check: decodes both texts and verifies the archive.
Status verify_update(std::span<const unsigned char> archive, std::string_view public_key_base64,
                     std::string_view signature_base64);

}  // namespace vlm::update
