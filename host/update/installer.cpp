/*
 * Replaces an installed program folder with the contents of a signed archive, and cleans up after
 * a run that was killed. install_update passes the request through a chain of checks, unpacks into
 * a StagingFolder and hands both folders to swap_in_folder. The StagingFolder's destructor then
 * deletes what is left there: the rejected update after a failure, the old folder after a swap. A
 * killed process runs no destructor, so recover_interrupted_install finds such folders by the same
 * name prefix; it must not run during an install, whose folder it would delete too.
 */
#include "update/installer.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "update/bundle_manifest.hpp"
#include "update/elf_machine.hpp"
#include "update/folder_swap.hpp"
#include "update/minisign.hpp"
#include "update/semver.hpp"

namespace vlm::update {

namespace fs = std::filesystem;

namespace {

// Beside the installed folder, so that the swap's renames stay on one filesystem:
// .<name>-update-XXXXXX/unpacked/<the archive's top folder>.
std::string staging_prefix(const fs::path& installed) {
  return "." + installed.filename().string() + "-update-";
}

// The six characters stand where mkdtemp replaced XXXXXX. For /opt/player, .player-update-a1B2c3
// matches, while .player-update-notes is one character short and stays untouched.
bool is_staging_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// An unpacked folder may carry modes without the owner's write bit (0555): add it to every
// folder first, or the removal fails for anyone but root.
void remove_folder(const fs::path& folder) {
  // The walk enters a subfolder only when the iterator is advanced, after the loop body has
  // widened its mode; the top folder is opened at once, so its mode is changed before the loop.
  // symlink_status keeps links out, since setting permissions through one would change its target.
  std::error_code walk, ignored;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(folder, walk);
       !walk && it != fs::recursive_directory_iterator(); it.increment(walk))
    if (fs::is_directory(it->symlink_status(ignored)))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(folder, ignored);
}

// Removes the staging folder on every way out.
class StagingFolder {
 public:
  static Result<StagingFolder> make_beside(const fs::path& installed) {
    std::string pattern =
        (installed.parent_path() / (staging_prefix(installed) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      return make_error("Could not make a staging folder beside " + installed.string() + ": " +
                        std::strerror(errno));
    return StagingFolder(fs::path(pattern));
  }
  // The source is cleared explicitly because a moved-from path has no guaranteed value: if it kept
  // the name, its destructor would delete the folder this object now owns.
  StagingFolder(StagingFolder&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
  }
  ~StagingFolder() {
    if (!path_.empty()) remove_folder(path_);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit StagingFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// Used twice: on the unpacked folder before the swap, and as swap_in_folder's check afterwards,
// where a failure brings the old folder back. lstat does not follow a link, so a link in the
// program's place is refused.
Status executable_present(const fs::path& folder) {
  struct stat info {};
  const fs::path executable = folder / bundle_executable;
  if (lstat(executable.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      (info.st_mode & S_IXUSR) == 0)
    return make_error("The update does not hold an executable " + std::string(bundle_executable));
  return Status::success();
}

// HOME counts only as an absolute path; otherwise the user database is asked. On an empty result
// is_shared_folder leaves out both home entries.
fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return {};
}

// Folders other programs share: replacing one would take their files (and, under ~/.local,
// the web view's storage with the listener's likes) with it.
bool is_shared_folder(const fs::path& folder) {
  std::vector<fs::path> shared{"/", "/usr", "/usr/local", "/opt"};
  if (const fs::path home = home_folder(); !home.empty()) {
    shared.push_back(home);
    shared.push_back(home / ".local");
  }
  // Resolved paths catch a link to a shared folder, such as /srv/app leading to /opt. The
  // comparison of the spelling alone needs no filesystem access and still works when a candidate
  // cannot be resolved.
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(folder, error);
  for (const fs::path& candidate : shared) {
    const fs::path canonical = fs::weakly_canonical(candidate, error);
    if (!error && canonical == resolved) return true;
    if (candidate.lexically_normal() == folder.lexically_normal()) return true;
  }
  return false;
}

Error refused_folder(const fs::path& installed, const std::string& why) {
  return make_error("Refused to replace " + installed.string() + ": " + why);
}

// The installed folder must be a bundle of this player's own: its manifest names this
// identifier and lists everything in it.
Status check_installed_folder(const fs::path& installed, const std::string& identifier) {
  if (is_shared_folder(installed))
    return refused_folder(installed, "it is a folder other programs share");
  std::error_code error;
  // symlink_status does not follow links, so an installed path that is itself a link ends here as
  // well; a rename would move the link and not the folder behind it.
  if (!fs::is_directory(fs::symlink_status(installed, error)))
    return make_error("The installed folder is missing: " + installed.string());
  if (fs::exists(installed / "CMakeCache.txt", error))
    return make_error("The program runs from a build folder, not an installed one");
  auto manifest = read_bundle_manifest(installed);
  if (!manifest)
    return refused_folder(installed, "it is not a bundle of its own (" + manifest.error() + ")");
  if (manifest->identifier != identifier)
    return refused_folder(installed, "its bundle manifest names " + manifest->identifier);
  // An installation that has lost files can still be updated, but an unlisted file stops it: the
  // whole old folder is deleted after the swap, and that file would go with it.
  if (Status only_listed =
          check_folder_against_manifest(installed, *manifest, ListedFiles::may_be_missing);
      !only_listed)
    return refused_folder(installed, only_listed.error());
  return Status::success();
}

Error refused_update(const std::string& why) { return make_error("Refused update: " + why); }

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// The unpacked update must be a newer build of this player, for this machine, and hold
// exactly what its manifest (signed with the archive) lists.
Status check_unpacked_update(const fs::path& folder, const InstallRequest& request,
                             const Version& current) {
  auto manifest = read_bundle_manifest(folder);
  if (!manifest) return refused_update(manifest.error());
  if (manifest->identifier != request.identifier)
    return refused_update("it is a build of " + manifest->identifier + ", not of " +
                          request.identifier);
  // An equal version is refused too: with 1.4.0 running, 1.3.9 and 1.4.0 stop here and 1.4.1 goes
  // on. A valid signature alone therefore does not allow a step back to an older build.
  if (compare_versions(manifest->version, current) != std::strong_ordering::greater)
    return refused_update("its version " + manifest->version.to_string() +
                          " is not newer than the running " + current.to_string());
  if (std::find(request.platform_keys.begin(), request.platform_keys.end(), manifest->platform) ==
      request.platform_keys.end())
    return refused_update("it is built for " + manifest->platform + ", not for " +
                          joined(request.platform_keys));
  if (Status exact = check_folder_against_manifest(folder, *manifest, ListedFiles::all_present);
      !exact)
    return refused_update(exact.error());
  if (Status present = executable_present(folder); !present) return present;

  // The platform above is only the manifest's word; here the program's own header must agree with
  // the running one in word size, byte order and machine. Failing to read the running header says
  // nothing about the update, hence the different wording.
  auto running = running_elf_machine();
  if (!running)
    return make_error("Could not read the running program's header: " + running.error());
  auto found = read_elf_machine(folder / bundle_executable);
  if (!found) return refused_update(found.error());
  if (*found != *running)
    return refused_update(std::string(bundle_executable) + " is built for another machine");
  return Status::success();
}

bool cancelled(const InstallRequest& request) {
  return request.cancelled != nullptr && request.cancelled->load();
}

}  // namespace

Result<fs::path> installed_folder_of(const fs::path& executable) {
  std::error_code error;
  // Links are resolved first, so a program started through /usr/local/bin/player that leads to
  // /opt/player/bin/player gives /opt/player and not /usr/local. For /app/player only the root
  // would remain, which is refused.
  const fs::path resolved = fs::canonical(executable, error);
  if (error) return make_error("Could not resolve the running program: " + error.message());
  const fs::path folder = resolved.parent_path().parent_path();
  if (folder.empty() || folder == folder.root_path())
    return make_error("The running program is not inside an installed folder");
  return folder;
}

// Base64 comes off in two layers: here from the whole key and signature files, then in the parsers
// from the lines inside them. A build with an empty key can install nothing.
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
  if (request.identifier.empty()) return make_error("The install request names no identifier");
  auto current = parse_version(request.current_version);
  if (!current) return make_error("The running version cannot be read: " + current.error());
  if (Status ours = check_installed_folder(request.installed, request.identifier); !ours)
    return ours;
  if (Status verified =
          verify_update(request.archive, request.public_key_base64, request.signature_base64);
      !verified)
    return verified;

  auto staging = StagingFolder::make_beside(request.installed);
  if (!staging) return Error{staging.error()};
  const fs::path unpack = staging->path() / "unpacked";
  std::error_code error;
  if (!fs::create_directory(unpack, error))
    return make_error("Could not make the unpack folder: " + error.message());
  auto unpacked =
      extract_single_folder_archive(request.archive, unpack, request.limits, request.cancelled);
  if (!unpacked) return Error{unpacked.error()};
  if (Status fits = check_unpacked_update(*unpacked, request, *current); !fits) return fits;
  // The last point where a cancel counts: the flag is not read during the swap, so a quit request
  // cannot stop it between two renames.
  if (cancelled(request)) return make_error(std::string(extract_cancelled_error));

  // The new folder takes the installed folder's permissions (mkdtemp makes 0700 folders, and
  // the archive's own top entry may carry any mode).
  fs::permissions(*unpacked, fs::status(request.installed, error).permissions(), error);
  return swap_in_folder(request.installed, *unpacked, executable_present);
}

Status recover_interrupted_install(const fs::path& installed) {
  const fs::path parent = installed.parent_path();
  const std::string prefix = staging_prefix(installed);
  std::vector<fs::path> staging;
  std::error_code error;
  // The folders are collected before any is renamed or removed, so the parent does not change
  // during the walk, and a read error returns with nothing touched.
  for (auto it = fs::directory_iterator(parent, error); !error && it != fs::directory_iterator();
       it.increment(error))
    if (is_staging_name(it->path().filename().string(), prefix) &&
        fs::is_directory(it->symlink_status(error)))
      staging.push_back(it->path());
  if (error) return make_error("Could not read " + parent.string() + ": " + error.message());

  // If the installed path exists, an old copy in staging is only a leftover: the process was
  // killed before the swap began or once the new folder was in place. It is removed with the rest
  // below.
  if (!fs::exists(fs::symlink_status(installed, error))) {
    // The swap fallback moved the old folder aside and was stopped before the new one took
    // its place: the old folder waits as <staging>/unpacked/<top>.old.
    std::optional<fs::path> old;
    for (const fs::path& folder : staging) {
      std::error_code unreadable;
      for (auto it = fs::directory_iterator(folder / "unpacked", unreadable);
           !unreadable && it != fs::directory_iterator(); it.increment(unreadable))
        if (it->path().filename().string().ends_with(aside_suffix) &&
            fs::is_directory(it->symlink_status(unreadable)))
          old = it->path();
    }
    if (!old)
      return make_error("The installed folder " + installed.string() +
                        " is missing and no earlier copy of it was found");
    // This has to come before the removal, as the old folder still lies inside one of the staging
    // folders. Returning on failure keeps that copy for another attempt.
    if (std::rename(old->c_str(), installed.c_str()) != 0)
      return make_error("Could not move the earlier folder back to " + installed.string() + ": " +
                        std::strerror(errno));
  }
  for (const fs::path& folder : staging) remove_folder(folder);
  return Status::success();
}

}  // namespace vlm::update
