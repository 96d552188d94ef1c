// Times the install of a signed update bundle of 1 MB and of 100 MB (random, so the archive is
// as large as its contents): the whole install_update, and its steps one by one (signature,
// unpacking, the checks of both folders, the swap, removing the old folder). Prints medians in
// milliseconds.
// Needs the minisign tool; works in a folder under TMPDIR.
#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "update/bundle_manifest.hpp"
#include "update/elf_machine.hpp"
#include "update/folder_swap.hpp"
#include "update/installer.hpp"
#include "update/release_feed.hpp"
#include "update/safe_extract.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vlm::update;

constexpr const char* identifier = "org.example.player";

// A file that cannot be opened comes back as an empty string, not as an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates missing parent folders first and replaces earlier contents. The temporary stream closes
// at the end of its statement, so a command started afterwards reads the complete file.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The command goes through the shell, which is why the callers put their paths in single quotes.
// Any non-zero result ends the whole benchmark.
void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// Writes the encoding to a sibling file (minisign.pub gives minisign.pub.b64) and reads that back;
// -w0 keeps it on one line, so the string has no line breaks inside.
std::string base64_of(const fs::path& file) {
  const fs::path out = file.string() + ".b64";
  run("base64 -w0 '" + file.string() + "' > '" + out.string() + "'");
  return read_file(out);
}

// The two listed paths must stay in step with bundle_files, whose third file is this manifest
// itself and is not listed. The platform is the first of the build's own keys, and install_update
// receives that same list.
std::string manifest(const std::string& version) {
  return "{\"format\": 1, \"identifier\": \"" + std::string(identifier) + "\", \"version\": \"" +
         version + "\", \"platform\": \"" + build_platform_keys().front() +
         "\", \"files\": [\"bin/radio-velmora-player\", \"share/radio-velmora-player/data.bin\"]}";
}

struct File {
  std::string path, bytes;
  int mode;
};

// The program file is the first 64 bytes of the running benchmark, the length of a 64-bit ELF
// header, so read_elf_machine finds a real one. The version text after it makes the old and new
// program differ: with "0.1.4" the file has 69 bytes.
std::vector<File> bundle_files(const std::string& version, const std::string& data) {
  return {{"bin/radio-velmora-player", read_file("/proc/self/exe").substr(0, 64) + version, 0755},
          {"share/radio-velmora-player/data.bin", data, 0644},
          {std::string(bundle_manifest_path), manifest(version), 0644}};
}

std::string make_archive(const std::vector<File>& files) {
  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  archive_write_set_format_pax_restricted(writer);
  // libarchive writes into a fixed buffer that cannot grow, so its size is estimated from above: 1
  // MiB, plus for each file its size, a 64th of that and 4096 bytes. Random data does not shrink
  // under gzip; for a 100 MiB file the 64th alone leaves about 1.6 MB for overhead.
  std::size_t total = 1 << 20;
  for (const File& file : files) total += file.bytes.size() + file.bytes.size() / 64 + 4096;
  std::string out(total, '\0');
  std::size_t used = 0;
  archive_write_open_memory(writer, out.data(), out.size(), &used);
  auto add = [&](const std::string& path, mode_t type, int mode, const std::string* bytes) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, path.c_str());
    archive_entry_set_filetype(entry, type);
    archive_entry_set_perm(entry, mode);
    // A tar header comes before the data and carries its length, so the size must be set before
    // the header is written. Folders pass a null pointer and have neither size nor data.
    if (bytes) archive_entry_set_size(entry, static_cast<la_int64_t>(bytes->size()));
    archive_write_header(writer, entry);
    if (bytes) archive_write_data(writer, bytes->data(), bytes->size());
    archive_entry_free(entry);
  };
  // Everything lies under one top folder, because the unpacking step takes an archive with a
  // single folder and bench uses the path it returns as the root of the bundle.
  add("release/", AE_IFDIR, 0755, nullptr);
  for (const File& file : files) add("release/" + file.path, AE_IFREG, file.mode, &file.bytes);
  // Closing flushes what gzip still holds, so `used` is final only after this and the buffer must
  // not be trimmed earlier.
  archive_write_close(writer);
  archive_write_free(writer);
  out.resize(used);
  return out;
}

// Deletes the folder first, so that nothing from the previous round, such as the newer version
// just installed, stays behind. Modes are set after writing; their octal values are those of
// fs::perms.
void make_folder(const fs::path& folder, const std::vector<File>& files) {
  fs::remove_all(folder);
  for (const File& file : files) {
    write_file(folder / file.path, file.bytes);
    fs::permissions(folder / file.path, static_cast<fs::perms>(file.mode));
  }
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy. The list must not be empty; with the odd round counts used here, 15 and 5,
// the index is 7 and 2, the exact middle.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Ends the process on an error, so a failed round never reaches the medians.
void must(const vlm::Status& status, const char* step) {
  if (!status) {
    std::fprintf(stderr, "%s failed: %s\n", step, status.error().c_str());
    std::exit(1);
  }
}

// Expects the key pair in work/key, which main creates. Building, signing and encoding happen
// once, before the rounds, and stay out of the figures.
void bench(const fs::path& work, std::size_t bytes, int rounds) {
  // The fixed seed gives the same bytes on each run, which keeps runs comparable.
  std::mt19937_64 random(42);
  std::string data(bytes, '\0');
  for (char& c : data) c = static_cast<char>(random());
  const std::vector<File> old_files = bundle_files("0.1.4", data);
  const std::string archive = make_archive(bundle_files("0.1.5", data));
  const fs::path archive_file = work / "update.tar.gz";
  write_file(archive_file, archive);
  run("minisign -S -s '" + (work / "key/minisign.key").string() + "' -m '" + archive_file.string() +
      "' -x '" + archive_file.string() + ".minisig' >/dev/null");
  const std::string public_key = base64_of(work / "key/minisign.pub");
  const std::string signature = base64_of(archive_file.string() + ".minisig");
  // A view without ownership: `archive` must stay alive and unchanged through all rounds.
  const std::span<const unsigned char> archive_bytes{
      reinterpret_cast<const unsigned char*>(archive.data()), archive.size()};

  const fs::path installed = work / "opt/radio-velmora-player";
  std::vector<double> verify, unpack, check, swap, cleanup, total;
  for (int round = 0; round < rounds; ++round) {
    // The whole install, through the one entry point the player uses.
    make_folder(installed, old_files);
    // The current version matches old_files and the archive holds 0.1.5, so this is an upgrade. It
    // leaves the new version in place, which is why the folder is rebuilt before the single steps.
    InstallRequest request;
    request.archive = archive_bytes;
    request.public_key_base64 = public_key;
    request.signature_base64 = signature;
    request.installed = installed;
    request.identifier = identifier;
    request.current_version = "0.1.4";
    request.platform_keys = build_platform_keys();
    auto start = Clock::now();
    must(install_update(request), "install_update");
    total.push_back(ms_since(start));

    // The same steps one by one.
    make_folder(installed, old_files);
    start = Clock::now();
    must(verify_update(archive_bytes, public_key, signature), "verify");
    verify.push_back(ms_since(start));

    // Staging lies beside the installed folder, so both are normally on one file system and can
    // trade places without copying data. Clearing and creating it comes before the clock starts.
    const fs::path staging = work / "opt/.radio-velmora-player-update-bench0";
    fs::remove_all(staging);
    fs::create_directories(staging / "unpacked");
    start = Clock::now();
    auto unpacked = extract_single_folder_archive(archive_bytes, staging / "unpacked");
    unpack.push_back(ms_since(start));
    // The result carries a path, while must takes a Status, so the error is wrapped again.
    if (!unpacked) must(vlm::Error{unpacked.error()}, "unpack");

    // This figure covers reading both manifests, comparing both folders with them and reading the
    // ELF header of the new program.
    start = Clock::now();
    auto old_manifest = read_bundle_manifest(installed);
    auto new_manifest = read_bundle_manifest(*unpacked);
    if (!old_manifest || !new_manifest) must(vlm::make_error("manifest"), "check");
    // The installed folder may lack listed files, but the update must contain each one.
    must(check_folder_against_manifest(installed, *old_manifest, ListedFiles::may_be_missing),
         "check installed");
    must(check_folder_against_manifest(*unpacked, *new_manifest, ListedFiles::all_present),
         "check update");
    if (!read_elf_machine(*unpacked / "bin/radio-velmora-player"))
      must(vlm::make_error("elf"), "elf");
    check.push_back(ms_since(start));

    start = Clock::now();
    // Afterwards the new version is at `installed` and the old one at the unpacked path inside
    // staging, so the removal below times deleting the old version.
    must(exchange_folders(installed, *unpacked), "swap");
    swap.push_back(ms_since(start));
    start = Clock::now();
    fs::remove_all(staging);  // the old folder went there
    cleanup.push_back(ms_since(start));
  }
  // Sizes are divided by 1e6, not by a MiB, so the larger archive shows as about 104.9 MB.
  std::printf(
      "%7.1f MB archive, %d rounds: install_update %8.1f ms | verify %7.1f  unpack %7.1f  "
      "check %6.2f  swap %6.3f  remove old %6.1f ms (medians)\n",
      static_cast<double>(archive.size()) / 1e6, rounds, median(total), median(verify),
      median(unpack), median(check), median(swap), median(cleanup));
}

}  // namespace

// mkdtemp replaces the X characters inside `pattern` itself, so `work` may be taken from it only
// afterwards.
int main() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (fs::path(tmp ? tmp : "/tmp") / "vlm-install-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path work = pattern;
  fs::create_directories(work / "key");
  // -W creates a key without a password, so neither this command nor the later signing stops at a
  // prompt.
  run("minisign -G -W -f -p '" + (work / "key/minisign.pub").string() + "' -s '" +
      (work / "key/minisign.key").string() + "' >/dev/null");
  // The larger bundle gets fewer rounds, since each one rewrites, unpacks and deletes about a
  // hundred times as much data.
  bench(work, std::size_t{1} << 20, 15);
  bench(work, std::size_t{100} << 20, 5);
  fs::remove_all(work);
  return 0;
}
