#pragma once
// Helpers for the update tests: throw-away folders, archives written entry by entry (hostile
// ones included), keys and signatures made by the real minisign tool.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vlm::update::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ArchiveEntry {
  enum class Kind { file, folder, symlink, hardlink, fifo };
  std::string path;
  Kind kind = Kind::file;
  std::string content;  // file bytes, or the link's target
  int mode = 0644;
};

enum class Compression { gzip, none };
std::string make_archive(const std::vector<ArchiveEntry>& entries,
                         Compression compression = Compression::gzip);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content, int mode = 0644);
std::string to_base64(const std::string& bytes);

// Every entry under `folder` (relative path -> type, mode and content or link target).
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

// The first 64 bytes of the running test program: an ELF header for this machine.
std::string this_machine_elf_header();
// The same header naming another machine (aarch64 on x86_64, x86_64 elsewhere).
std::string other_machine_elf_header();

// A bundle manifest as the install rules write it.
std::string manifest_json(const std::string& identifier, const std::string& version,
                          const std::string& platform, const std::vector<std::string>& files);

// A key pair made with `minisign -G -W` in its own folder.
class MinisignKey {
 public:
  explicit MinisignKey(const std::filesystem::path& folder);
  std::string public_key_file() const { return read_file(folder_ / "minisign.pub"); }
  // Signs `file` and answers the signature file's text; `legacy` makes an "Ed" signature.
  std::string sign(const std::filesystem::path& file, bool legacy = false,
                   const std::string& trusted_comment = "timestamp:1 file:update.tar.gz") const;

 private:
  std::filesystem::path folder_;
};

}  // namespace vlm::update::testing
