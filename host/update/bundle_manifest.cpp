/*
 * Reads and validates a bundle manifest, then compares a folder on disk with it. Loading opens the
 * file, bounds its size and passes the text to the parser, which refuses the whole manifest at the
 * first bad member. While the file list is read, the folders leading to each file are derived from
 * the paths. The folder check relies on both sets: it walks the disk looking for anything unlisted
 * and, on request, goes through the list looking for anything absent.
 */
#include "update/bundle_manifest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/json_fields.hpp"
#include "net/json_reading.hpp"

namespace vlm::update {

namespace fs = std::filesystem;

namespace {

Error invalid(std::string_view why) {
  return make_error("Invalid bundle manifest: " + std::string(why));
}

// Empty text passes, so callers test for emptiness themselves.
bool only_characters(std::string_view text, std::string_view extra, bool upper_case) {
  for (const char c : text) {
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z',
               digit = c >= '0' && c <= '9';
    if (!lower && !digit && !(upper_case && upper) && extra.find(c) == std::string_view::npos)
      return false;
  }
  return true;
}

// A relative path of plain names: no empty, "." or ".." parts, no control characters.
bool is_plain_relative_path(std::string_view path) {
  if (path.empty() || path.size() > max_manifest_path_bytes) return false;
  for (const char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // Without a further slash, the huge length is clamped to the rest of the path. A leading,
    // doubled or trailing slash shows up as an empty part, so "/bin", "bin//a" and "bin/" are all
    // refused.
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

Status read_files(const nlohmann::json& root, BundleManifest& manifest) {
  const nlohmann::json* files = json_fields::find(root, "files");
  if (files == nullptr) return invalid(json_fields::missing_message("files"));
  if (!files->is_array()) return invalid(json_fields::mistyped_message("files", "an array"));
  if (files->size() > max_manifest_files) return invalid("it lists too many files");

  // The manifest's own folders belong to the bundle even when nothing else lives in them.
  const std::string own(bundle_manifest_path);
  // Adds each prefix that ends before a slash: here "share" and "share/radio-velmora-player".
  for (std::size_t slash = own.find('/'); slash != std::string::npos;
       slash = own.find('/', slash + 1))
    manifest.folders.insert(own.substr(0, slash));

  std::set<std::string> unique;
  for (const nlohmann::json& item : *files) {
    if (!item.is_string()) return invalid("a listed file is not a string");
    const std::string& path = item.get_ref<const std::string&>();
    // This has to come before the folders are derived, as a path with a leading slash would add an
    // empty folder name.
    if (!is_plain_relative_path(path)) return invalid("a listed path is not a plain relative path");
    if (path == bundle_manifest_path) return invalid("it lists itself");
    if (!unique.insert(path).second) return invalid("it lists a file twice: " + path);
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      manifest.folders.insert(path.substr(0, slash));
  }
  // Runs after the whole list is read, because "bin" may be listed before or after "bin/player".
  // The manifest's own folders are in the set as well, so a file called "share" is refused too.
  for (const std::string& path : unique)
    if (manifest.folders.contains(path))
      return invalid("it lists a file that also holds other files: " + path);
  // The set iterates in sorted order, which gives `files` its order and uniqueness.
  manifest.files.assign(unique.begin(), unique.end());
  return Status::success();
}

}  // namespace

Result<BundleManifest> parse_bundle_manifest(std::string_view text) {
  // The size is tested before parsing, so an oversized text costs no parsing work.
  if (text.size() > max_manifest_bytes) return invalid("larger than 8 MiB");
  auto document = net::parse_json_document(text);
  if (!document) return invalid(document.error());
  const nlohmann::json& root = *document;
  if (!root.is_object()) return invalid("not a JSON object");

  const nlohmann::json* format = json_fields::find(root, "format");
  if (format == nullptr) return invalid(json_fields::missing_message("format"));
  // The number must be written as an integer: 1.0 is stored as a floating-point value and refused.
  if (!format->is_number_unsigned() || format->get<std::uint64_t>() != 1)
    return invalid("only format 1 is known");

  BundleManifest manifest;
  auto identifier = json_fields::read_string(root, "identifier");
  if (!identifier) return invalid(identifier.error());
  if (identifier->empty() || identifier->size() > 255 || !only_characters(*identifier, ".-_", true))
    return invalid("the identifier is not a reverse-domain name");
  manifest.identifier = std::move(*identifier);

  auto version_text = json_fields::read_string(root, "version");
  if (!version_text) return invalid(version_text.error());
  auto version = parse_version(*version_text);
  if (!version) return invalid(version.error());
  manifest.version = std::move(*version);

  auto platform = json_fields::read_string(root, "platform");
  if (!platform) return invalid(platform.error());
  // Unlike the identifier, the platform may hold neither capitals nor dots.
  if (platform->empty() || platform->size() > 64 || !only_characters(*platform, "-_", false))
    return invalid("the platform is not a platform key");
  manifest.platform = std::move(*platform);

  if (Status files = read_files(root, manifest); !files) return Error{files.error()};
  return manifest;
}

Result<BundleManifest> read_bundle_manifest(const fs::path& folder) {
  const fs::path path = folder / bundle_manifest_path;
  // O_NOFOLLOW refuses a link only as the last part of the path; links among the parent folders
  // are still followed. Such a refusal ends in the general "could not read" error below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      return make_error("The folder " + folder.string() + " has no bundle manifest (" +
                        std::string(bundle_manifest_path) + ")");
    return make_error("Could not read the bundle manifest " + path.string() + ": " +
                      std::strerror(errno));
  }
  struct stat info {};
  std::string text;
  Status read = Status::success();
  // Type and size are taken from the open descriptor, so they describe the very file that is read
  // next, even if the path is replaced meanwhile.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    read = make_error("The bundle manifest " + path.string() + " is not a regular file");
  } else if (static_cast<std::uint64_t>(info.st_size) > max_manifest_bytes) {
    read = invalid("larger than 8 MiB");
  } else {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
      if (got < 0 && errno == EINTR) continue;
      // Zero means the file ended before the size reported by fstat, so a file that shrinks during
      // the read is an error, not a shorter manifest.
      if (got <= 0) {
        read = make_error("Could not read the bundle manifest " + path.string());
        break;
      }
      done += static_cast<std::size_t>(got);
    }
  }
  ::close(fd);
  // Failures are kept in `read` instead of returned on the spot, so that every path closes the
  // descriptor first.
  if (!read) return Error{read.error()};
  return parse_bundle_manifest(text);
}

Status check_folder_against_manifest(const fs::path& folder, const BundleManifest& manifest,
                                     ListedFiles listed) {
  const std::set<std::string> files(manifest.files.begin(), manifest.files.end());
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = it->path().lexically_relative(folder).generic_string();
    // Looks at the entry itself, so a link to a folder is treated as a file and must be listed
    // among the files.
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (fs::is_directory(status)) {
      if (!manifest.folders.contains(relative))
        return make_error("The folder " + folder.string() +
                          " holds a folder its bundle manifest does not list: " + relative);
    } else if (!files.contains(relative) && relative != bundle_manifest_path) {
      return make_error("The folder " + folder.string() +
                        " holds a file its bundle manifest does not list: " + relative);
    }
  }
  // Reached with an error when opening the folder, stepping through it or querying an entry
  // failed; an incomplete walk must not pass as a match.
  if (error)
    return make_error("Could not read the folder " + folder.string() + ": " + error.message());

  if (listed == ListedFiles::all_present)
    for (const std::string& file : manifest.files) {
      const fs::file_status status = fs::symlink_status(folder / file, error);
      // A link whose target is missing still counts as present, since only the link is examined.
      // An entry whose status cannot be determined counts as lacking.
      if (!fs::exists(status) || fs::is_directory(status))
        return make_error("The folder " + folder.string() +
                          " lacks a file its bundle manifest lists: " + file);
    }
  return Status::success();
}

}  // namespace vlm::update
