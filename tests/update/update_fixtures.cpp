/*
 * Builds the inputs for update tests and records what ends up on disk. Archives are assembled in
 * memory and returned as bytes, while keys and signatures come from running the minisign program
 * through the shell. The MinisignKey constructor generates the pair that sign() later finds again
 * through folder_, so that folder has to outlive the key object. snapshot() leans on read_file()
 * to turn a folder tree into a map that can be compared before and after an operation.
 */
#include "update_fixtures.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <elf.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vlm::update::testing {

namespace fs = std::filesystem;

namespace {
// A non-zero exit status throws here, so a test stops at the failing command and not at some later
// missing file.
void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}
// Single quotes make the shell pass spaces and $ through unchanged, so a path stays one argument.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }
}  // namespace

TempFolder::TempFolder() {
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and pattern
  // holds the real name afterwards.
  std::string pattern = (fs::temp_directory_path() / "vlm-update-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = fs::canonical(pattern);
}

TempFolder::~TempFolder() {
  // Taking the error_code keeps a failed removal from throwing out of the destructor, which would
  // end the test program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string make_archive(const std::vector<ArchiveEntry>& entries, Compression compression) {
  archive* writer = archive_write_new();
  if (compression == Compression::gzip) archive_write_add_filter_gzip(writer);
  archive_write_set_format_pax_restricted(writer);
  // The writer keeps a pointer into this 64 MiB buffer, so out must not be resized until the
  // writer is closed.
  std::string out(64 << 20, '\0');
  size_t used = 0;
  archive_write_open_memory(writer, out.data(), out.size(), &used);
  for (const ArchiveEntry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.path.c_str());
    archive_entry_set_perm(entry, item.mode);
    switch (item.kind) {
      case ArchiveEntry::Kind::file:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The size is part of the entry's header, so it has to be set before the header is written
        // and the data follows.
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
        break;
      case ArchiveEntry::Kind::folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case ArchiveEntry::Kind::symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, item.content.c_str());
        break;
      // A hard link is stored as a regular-file entry with a target and no data; content names
      // that target.
      case ArchiveEntry::Kind::hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, item.content.c_str());
        break;
      case ArchiveEntry::Kind::fifo:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
    }
    archive_write_header(writer, entry);
    if (item.kind == ArchiveEntry::Kind::file)
      archive_write_data(writer, item.content.data(), item.content.size());
    archive_entry_free(entry);
  }
  // Closing flushes the compressor and the end-of-archive blocks, so used is final only after this
  // and the trim below must follow it.
  archive_write_close(writer);
  archive_write_free(writer);
  out.resize(used);
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& content, int mode) {
  fs::create_directories(path.parent_path());
  // The temporary stream is closed at the end of this statement, so the content is on file before
  // the mode changes.
  std::ofstream(path, std::ios::binary) << content;
  // Set explicitly because the mode of a newly created file is narrowed by the umask.
  chmod(path.c_str(), mode);
}

std::string to_base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts a terminating NUL, which is dropped here: 3 bytes need a buffer of 5
  // and give 4 characters.
  out.resize(out.size() - 1);
  return out;
}

std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    // lstat describes a symbolic link itself, so a dangling link still gets an entry.
    lstat(item.path().c_str(), &info);
    std::string description = std::to_string(info.st_mode) + ":";
    // Links are tested first because is_regular_file() follows them. A file with mode 0644 holding
    // "hi" becomes "33188:hi"; folders and fifos get the mode alone, and a fifo is never opened,
    // which could block.
    if (item.is_symlink())
      description += fs::read_symlink(item.path()).string();
    else if (item.is_regular_file())
      description += read_file(item.path());
    entries[fs::relative(item.path(), folder).string()] = description;
  }
  return entries;
}

std::string this_machine_elf_header() { return read_file("/proc/self/exe").substr(0, 64); }

std::string other_machine_elf_header() {
  std::string header = this_machine_elf_header();
  // e_machine, in the header's byte order: EM_X86_64 is 62, EM_AARCH64 183.
  const bool little = header[EI_DATA] == ELFDATA2LSB;
  // The low byte of the two-byte field sits at 18 in little-endian order and at 19 in big-endian.
  // On x86_64 the bytes 62, 0 become 183, 0.
  const int at = little ? 18 : 19;
  header[at] = static_cast<char>(static_cast<unsigned char>(header[at]) == 62 ? 183 : 62);
  header[little ? 19 : 18] = 0;
  return header;
}

std::string manifest_json(const std::string& identifier, const std::string& version,
                          const std::string& platform, const std::vector<std::string>& files) {
  std::string text = "{\"format\": 1, \"identifier\": \"" + identifier + "\", \"version\": \"" +
                     version + "\", \"platform\": \"" + platform + "\", \"files\": [";
  // The separator goes before every name but the first, so {"a", "b"} gives "a", "b" and an empty
  // list gives []. Names are inserted without escaping.
  for (std::size_t i = 0; i < files.size(); ++i) text += (i ? ", \"" : "\"") + files[i] + "\"";
  return text + "]}\n";
}

MinisignKey::MinisignKey(const fs::path& folder) : folder_(folder) {
  fs::create_directories(folder);
  // -W makes a key without a password, so signing never stops to prompt, and -f replaces a pair
  // already in the folder.
  run("minisign -G -W -f -p " + quoted(folder / "minisign.pub") + " -s " +
      quoted(folder / "minisign.key") + " >/dev/null");
}

std::string MinisignKey::sign(const fs::path& file, bool legacy,
                              const std::string& trusted_comment) const {
  const fs::path signature = file.string() + ".minisig";
  run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(folder_ / "minisign.key") +
      " -m " + quoted(file) + " -x " + quoted(signature) + " -t '" + trusted_comment +
      "' >/dev/null");
  return read_file(signature);
}

}  // namespace vlm::update::testing
