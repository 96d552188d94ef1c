/*
 * Unpacks a gzip-compressed tar held in memory into an empty folder and returns the single
 * top-level folder it made. Each entry passes through one loop: its name is split into components,
 * its type and link target are checked, its path is rewritten under the canonical destination, and
 * its data is copied from the libarchive reader to the disk writer. The loop remembers the
 * top-level name and the regular files seen so far, because later entries are judged against them.
 * After the writer is closed, a second pass resolves the symbolic links on disk, which cannot be
 * done while entries are still arriving.
 */
#include "update/safe_extract.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vlm::update {

namespace fs = std::filesystem;

namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

std::string error_text(archive* handle) {
  const char* text = archive_error_string(handle);
  return text ? text : "unknown error";
}

Error refused(const std::string& why) { return make_error("Refused update archive: " + why); }

// The entry's path as components without "." parts; nothing when it is absolute or climbs
// with "..".
std::optional<std::vector<std::string>> relative_components(const char* text) {
  // Null and empty names are refused along with absolute ones. "./app//bin/" gives {"app", "bin"},
  // while "./" gives an empty list, which the caller skips.
  if (text == nullptr || *text == '\0' || *text == '/') return std::nullopt;
  std::vector<std::string> parts;
  std::string_view rest(text);
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return parts;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

// Whether a symbolic link at `parts`, pointing at `target`, stays inside the top-level folder
// when read as plain names. The real resolution is checked again once everything is unpacked.
bool link_target_stays_inside(const std::vector<std::string>& parts, std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  // `parts` must not be empty, or this would wrap around. The caller has already refused links at
  // the top level, so there are at least two parts here. For "app/lib/x" the depth is 2: the
  // target "../bin/y" goes to 1, 2, 3 and passes, while "../../y" is refused at its second "..".
  std::size_t depth = parts.size() - 1;  // folders below the destination holding the link
  while (!target.empty()) {
    const auto slash = target.find('/');
    const std::string_view part = target.substr(0, slash);
    if (part == "..") {
      if (depth <= 1) return false;  // would leave the top-level folder
      --depth;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    if (slash == std::string_view::npos) break;
    target.remove_prefix(slash + 1);
  }
  return true;
}

// Compares whole path components, so "/d/app2" is not inside "/d/app": its relative path is
// "../app2". An empty result means that no relative path exists, which counts as outside.
bool is_inside(const fs::path& path, const fs::path& folder) {
  const auto relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Every symbolic link, resolved through the links beside it, must end inside `top`.
Status check_unpacked_links(const fs::path& top) {
  // Reading targets as plain names is not enough when one link passes through another. With
  // "app/a/up" pointing to "..", a link "app/a/x" to "up/.." looks harmless by name, yet it
  // resolves to the parent of "app". The iterator does not follow folder links by default, so the
  // walk itself stays in `top`.
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(top, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_symlink(error)) continue;
    const fs::path resolved = fs::weakly_canonical(it->path(), error);
    if (error) return refused("a link cannot be resolved: " + it->path().string());
    if (!is_inside(resolved, top) && resolved != top)
      return refused("a link leads outside the folder: " + it->path().string());
  }
  if (error) return refused("the unpacked folder cannot be read: " + error.message());
  return Status::success();
}

}  // namespace

Result<fs::path> extract_single_folder_archive(std::span<const unsigned char> bytes,
                                               const fs::path& destination,
                                               const ExtractLimits& limits,
                                               const std::atomic<bool>* cancelled) {
  const auto stop_asked = [cancelled] { return cancelled != nullptr && cancelled->load(); };
  std::error_code error;
  // The canonical path has no symbolic links left in it. Entry paths are built on it, and the
  // writer's symlink check would otherwise object to a link in the destination's own path.
  const fs::path root = fs::canonical(destination, error);
  if (error || !fs::is_directory(root) || !fs::is_empty(root))
    return make_error("The unpack folder must be an existing empty folder");

  ReadArchive reader(archive_read_new(), archive_read_free);
  WriteArchive writer(archive_write_disk_new(), archive_write_free);
  if (!reader || !writer) return make_error("The archive library could not start");
  // Gzip and tar are the only filter and format enabled, so other kinds of archive are not
  // recognized.
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  // Paths are rewritten to absolute ones under the canonical destination, so absolute names
  // are refused by our own check rather than by the library's.
  archive_write_disk_set_options(
      writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                        ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_NO_OVERWRITE);

  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    return refused(std::string("not a gzip-compressed tar archive (") + error_text(reader.get()) +
                   ")");

  std::optional<std::string> top;
  std::set<std::string> regular_files;
  std::uint64_t total = 0, entries = 0;
  archive_entry* entry = nullptr;
  while (true) {
    if (stop_asked()) return make_error(std::string(extract_cancelled_error));
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Results from ARCHIVE_WARN upwards still give a usable entry; anything below it ends the
    // unpacking.
    if (status < ARCHIVE_WARN)
      return refused(std::string("unreadable (") + error_text(reader.get()) + ")");
    // libarchive also reads a tar with no compression at all, so the filter in use has to be
    // checked here.
    if (archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP)
      return refused("not gzip-compressed");
    // Counted before any entry is skipped, so "./" entries use up the limit too.
    if (++entries > limits.max_entries) return refused("too many entries");

    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name ? raw_name : "";
    const auto parts = relative_components(raw_name);
    if (!parts) return refused("a path leaves the folder: " + name);
    if (parts->empty()) continue;  // "./"
    // The first named entry fixes the top-level folder and later ones must share it: "app/a"
    // followed by "lib/b" is refused.
    if (top && *top != (*parts)[0]) return refused("more than one top-level entry");
    top = (*parts)[0];

    const mode_t type = archive_entry_filetype(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    const std::string relative = join(*parts);
    // A lone component must be a real folder. An archive that starts with "app/bin/x" and has no
    // entry for "app" itself passes.
    if (parts->size() == 1 && (type != AE_IFDIR || hardlink))
      return refused("the top-level entry is not a folder");
    // Tested before the type, since a hard link entry can also carry the type of a regular file.
    if (hardlink) {
      // A hard link may only repeat a regular file unpacked before it.
      const auto target = relative_components(hardlink);
      if (!target || !regular_files.contains(join(*target)))
        return refused("a hard link leads outside the folder: " + name);
      // The entry's own path becomes absolute below, so the link target has to be made absolute
      // under the same root to name the file unpacked earlier.
      archive_entry_set_hardlink(entry, (root / join(*target)).c_str());
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (!target || !link_target_stays_inside(*parts, target))
        return refused("a link leads outside the folder: " + name);
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return refused("not a file, folder or link: " + name);
    }
    // Hard links are left out of the set, so a later hard link must name the original file and not
    // another hard link.
    if (type == AE_IFREG && !hardlink) regular_files.insert(relative);

    archive_entry_set_pathname(entry, (root / relative).c_str());
    // The mask drops bits and adds none: 04777 becomes 0755 and 0666 becomes 0644.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
      return make_error("Could not unpack " + name + ": " + error_text(writer.get()));

    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (true) {
      if (stop_asked()) return make_error(std::string(extract_cancelled_error));
      const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
      if (read == ARCHIVE_EOF) break;
      if (read < ARCHIVE_WARN)
        return refused(std::string("unreadable (") + error_text(reader.get()) + ")");
      // Adds up the bytes really unpacked, not the sizes claimed in headers, and tests the limit
      // before the block is written.
      total += size;
      if (total > limits.max_total_bytes) return refused("it unpacks to too many bytes");
      if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN)
        return make_error("Could not unpack " + name + ": " + error_text(writer.get()));
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
      return make_error("Could not unpack " + name + ": " + error_text(writer.get()));
  }
  // Closing the writer applies the folder times and modes that libarchive held back, so it can
  // fail by itself. It comes before the link check so that the check sees the finished tree.
  if (archive_write_close(writer.get()) != ARCHIVE_OK)
    return make_error(std::string("Could not finish unpacking: ") + error_text(writer.get()));
  // Reached without a name when the archive has no entries, or none but "./".
  if (!top) return refused("it is empty");

  const fs::path folder = root / *top;
  // symlink_status does not follow links, so a link in the folder's place would not pass as a
  // folder.
  if (!fs::is_directory(fs::symlink_status(folder, error)))
    return refused("the top-level entry is not a folder");
  if (Status links = check_unpacked_links(folder); !links) return Error{links.error()};
  return folder;
}

}  // namespace vlm::update
