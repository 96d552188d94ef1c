/*
 * Swaps two folders by renaming them, so no file is copied. exchange_folders tries the kernel's
 * atomic exchange first and turns to the three renames of rename_pair where that is unsupported.
 * swap_in_folder calls it a second time with the same arguments to undo a swap, which works
 * because an exchange is its own inverse.
 */
#include "update/folder_swap.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vlm::update {

namespace fs = std::filesystem;

namespace {

std::string system_error(int code) { return std::strerror(code); }

Status rename_pair(const fs::path& installed, const fs::path& replacement) {
  const fs::path aside = replacement.string() + std::string(aside_suffix);
  if (std::rename(installed.c_str(), aside.c_str()) != 0)
    return make_error("Could not move the installed folder aside: " + system_error(errno));
  if (std::rename(replacement.c_str(), installed.c_str()) != 0) {
    const int code = errno;
    std::rename(aside.c_str(), installed.c_str());
    return make_error("Could not move the new folder in place: " + system_error(code));
  }
  if (std::rename(aside.c_str(), replacement.c_str()) != 0) {
    // Undone in reverse order: the new folder has to leave `installed` first, because a rename
    // onto a non-empty folder fails. The code is saved beforehand since these calls may overwrite
    // errno.
    const int code = errno;
    std::rename(installed.c_str(), replacement.c_str());
    std::rename(aside.c_str(), installed.c_str());
    return make_error("Could not put the old folder away: " + system_error(code));
  }
  return Status::success();
}

}  // namespace

Status exchange_folders(const fs::path& installed, const fs::path& replacement, SwapMethod method) {
  if (method == SwapMethod::exchange) {
    if (syscall(SYS_renameat2, AT_FDCWD, installed.c_str(), AT_FDCWD, replacement.c_str(),
                RENAME_EXCHANGE) == 0)
      return Status::success();
    // Only a filesystem without the flag (EINVAL) or a kernel without the call (ENOSYS) leads to
    // the renames; others, such as EXDEV, are reported at once.
    if (errno != EINVAL && errno != ENOSYS)
      return make_error("Could not exchange the folders: " + system_error(errno));
  }
  return rename_pair(installed, replacement);
}

Status swap_in_folder(const fs::path& installed, const fs::path& replacement,
                      const std::function<Status(const fs::path&)>& check, SwapMethod method) {
  if (Status swapped = exchange_folders(installed, replacement, method); !swapped) return swapped;
  Status checked = check(installed);
  if (checked) return checked;
  if (Status restored = exchange_folders(installed, replacement, method); !restored)
    return make_error(checked.error() +
                      "; the old folder could not be put back: " + restored.error());
  return checked;
}

}  // namespace vlm::update
