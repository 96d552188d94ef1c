#include "update/installer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "update/folder_swap.hpp"
#include "update/minisign.hpp"

namespace vlm::update {

namespace fs = std::filesystem;

namespace {

// Removes the staging folder on every way out.
class StagingFolder {
 public:
  static Result<StagingFolder> make_beside(const fs::path& installed) {
    std::string pattern =
        (installed.parent_path() / ("." + installed.filename().string() + "-update-XXXXXX"))
            .string();
    if (mkdtemp(pattern.data()) == nullptr)
      return make_error("Could not make a staging folder beside " + installed.string() + ": " +
                        std::strerror(errno));
    return StagingFolder(fs::path(pattern));
  }
  StagingFolder(StagingFolder&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
  }
  ~StagingFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit StagingFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

Status executable_present(const fs::path& folder) {
  struct stat info {};
  const fs::path executable = folder / bundle_executable;
  if (lstat(executable.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      (info.st_mode & S_IXUSR) == 0)
    return make_error("The update does not hold an executable " + std::string(bundle_executable));
  return Status::success();
}

}  // namespace

Result<fs::path> installed_folder_of(const fs::path& executable) {
  std::error_code error;
  const fs::path resolved = fs::canonical(executable, error);
  if (error) return make_error("Could not resolve the running program: " + error.message());
  const fs::path folder = resolved.parent_path().parent_path();
  if (folder.empty() || folder == folder.root_path())
    return make_error("The running program is not inside an installed folder");
  return folder;
}

Status verify_update(std::span<const unsigned char> archive, std::string_view public_key_base64,
                     std::string_view signature_base64) {
  if (public_key_base64.empty()) return make_error("This build has no update key");
  auto key_text = decode_base64(public_key_base64);
  if (!key_text) return make_error("The update key of this build is not base64");
  auto key = parse_public_key(*key_text);
  if (!key) return Error{key.error()};
  auto signature_text = decode_base64(signature_base64);
  if (!signature_text) return make_error("The update signature is not base64");
  auto signature = parse_signature(*signature_text);
  if (!signature) return Error{signature.error()};
  return verify_signature(*key, *signature, archive);
}

Status install_update(const InstallRequest& request) {
  if (Status verified =
          verify_update(request.archive, request.public_key_base64, request.signature_base64);
      !verified)
    return verified;

  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(request.installed, error)))
    return make_error("The installed folder is missing: " + request.installed.string());
  if (fs::exists(request.installed / "CMakeCache.txt", error))
    return make_error("The program runs from a build folder, not an installed one");

  auto staging = StagingFolder::make_beside(request.installed);
  if (!staging) return Error{staging.error()};
  const fs::path unpack = staging->path() / "unpacked";
  if (!fs::create_directory(unpack, error))
    return make_error("Could not make the unpack folder: " + error.message());
  auto unpacked = extract_single_folder_archive(request.archive, unpack, request.limits);
  if (!unpacked) return Error{unpacked.error()};
  if (Status present = executable_present(*unpacked); !present) return present;

  // The new folder takes the installed folder's permissions (mkdtemp makes 0700 folders, and
  // the archive's own top entry may carry any mode).
  fs::permissions(*unpacked, fs::status(request.installed, error).permissions(), error);
  return swap_in_folder(request.installed, *unpacked, executable_present);
}

}  // namespace vlm::update
