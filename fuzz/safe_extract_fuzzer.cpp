// An update archive as a download may carry it, unpacked into a fresh folder: nothing may land
// outside that folder, and no link the unpacking keeps may lead out of it. Input that is not
// gzip data is compressed first, so the mutations work on the tar headers themselves.
#include <sys/stat.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "update/safe_extract.hpp"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  std::fprintf(stderr, "safe_extract fuzzer: %s: %s\n", what.c_str(), path.c_str());
  std::abort();
}

// The destination sits a few folders below a temporary folder of its own, so that a path
// climbing out with ".." lands inside that folder, where it is seen.
struct Layout {
  fs::path base;
  fs::path destination;
};

const Layout& layout() {
  static const Layout* made = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vlm-fuzz-extract-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("no temporary folder", pattern);
    auto* l = new Layout;
    l->base = fs::canonical(pattern);
    l->destination = l->base / "one" / "two" / "three" / "unpack";
    fs::create_directories(l->destination);
    std::atexit([] { fs::remove_all(layout().base); });
    return l;
  }();
  return *made;
}

std::vector<unsigned char> gzip(std::span<const uint8_t> data) {
  z_stream stream{};
  if (deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::vector<unsigned char> out(deflateBound(&stream, data.size()) + 32);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

bool is_inside(const fs::path& path, const fs::path& folder) {
  const auto relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Makes every folder under `folder` readable again (an archive may set any mode) and removes
// everything in it, never following a link.
void clear(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory() && !entry.is_symlink()) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      clear(entry.path());
    }
    fs::remove(entry.path());
  }
}

// Everything under base but outside the destination is one of the folders holding it.
void check_nothing_outside(const Layout& l) {
  for (auto it = fs::recursive_directory_iterator(l.base); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    if (path == l.destination) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_directory() || it->is_symlink() || !is_inside(l.destination, path))
      fail("written outside the destination", path);
  }
}

// Hard links: every name of an inode found in the destination must be in the destination.
// Symbolic links (after a successful unpacking): each resolves inside the destination.
void check_links(const Layout& l, bool unpacked) {
  struct Names {
    nlink_t links = 0;
    nlink_t seen = 0;
    fs::path one;
  };
  std::map<std::pair<dev_t, ino_t>, Names> names;
  for (auto it = fs::recursive_directory_iterator(l.destination);
       it != fs::recursive_directory_iterator(); ++it) {
    struct stat info {};
    if (lstat(it->path().c_str(), &info) != 0) fail("cannot read", it->path());
    if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
      Names& inode = names[{info.st_dev, info.st_ino}];
      inode.links = info.st_nlink;
      ++inode.seen;
      inode.one = it->path();
    }
    if (S_ISLNK(info.st_mode) && unpacked) {
      std::error_code error;
      const fs::path resolved = fs::weakly_canonical(it->path(), error);
      if (error || !is_inside(resolved, l.destination))
        fail("a kept link leads outside the destination", it->path());
    }
  }
  for (const auto& [id, inode] : names)
    if (inode.seen != inode.links) fail("a hard link joins a file outside", inode.one);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Layout& l = layout();
  const std::span<const uint8_t> input(data, size);
  const bool gzipped = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
  const std::vector<unsigned char> archive =
      gzipped ? std::vector<unsigned char>(input.begin(), input.end()) : gzip(input);

  const vlm::update::ExtractLimits limits{std::uint64_t{16} << 20, 1000};
  const auto folder = vlm::update::extract_single_folder_archive(archive, l.destination, limits);
  if (folder &&
      (folder->parent_path() != l.destination || !fs::is_directory(fs::symlink_status(*folder))))
    fail("the answer is not a folder right under the destination", *folder);
  check_nothing_outside(l);
  check_links(l, folder.ok());
  clear(l.destination);
  return 0;
}
