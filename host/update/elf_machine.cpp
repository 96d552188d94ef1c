/*
 * Reads the start of an executable to learn its word size, byte order and machine. The magic
 * bytes, version, class and byte order are validated first, because the later two-byte fields can
 * only be decoded once the byte order is known. The running program is examined by the same
 * function through its /proc entry.
 */
#include "update/elf_machine.hpp"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vlm::update {

namespace {

// e_ident, e_type and e_machine: the first 20 bytes, the same in both word sizes.
constexpr std::size_t header_bytes = EI_NIDENT + 4;

}  // namespace

Result<ElfMachine> read_elf_machine(const std::filesystem::path& file) {
  // Links are followed here, which the /proc/self/exe entry needs, being a link itself.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return make_error("Could not read " + file.string() + ": " + std::strerror(errno));
  std::array<unsigned char, header_bytes> header{};
  std::size_t done = 0;
  while (done < header.size()) {
    const ssize_t got = ::read(fd, header.data() + done, header.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // A read error and a short file both end the loop and are then reported as not being an ELF
    // program.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  const Error not_elf = make_error(file.string() + " is not an ELF program");
  if (done < header.size() || std::memcmp(header.data(), ELFMAG, SELFMAG) != 0 ||
      header[EI_VERSION] != EV_CURRENT)
    return not_elf;
  ElfMachine found{header[EI_CLASS], header[EI_DATA], 0};
  if ((found.word_size != ELFCLASS32 && found.word_size != ELFCLASS64) ||
      (found.byte_order != ELFDATA2LSB && found.byte_order != ELFDATA2MSB))
    return not_elf;
  const bool little = found.byte_order == ELFDATA2LSB;
  // Joins two bytes in the file's own order: 3E 00 in a little-endian file and 00 3E in a
  // big-endian one both give 62.
  const auto half = [&](std::size_t at) {
    return static_cast<std::uint16_t>(little ? header[at] | header[at + 1] << 8
                                             : header[at] << 8 | header[at + 1]);
  };
  const std::uint16_t type = half(EI_NIDENT);
  // ET_DYN is accepted because position-independent executables carry that type; shared libraries
  // carry it too and therefore pass.
  if (type != ET_EXEC && type != ET_DYN) return not_elf;
  found.machine = half(EI_NIDENT + 2);
  return found;
}

Result<ElfMachine> running_elf_machine() {
  // Read once, on the first call, and kept for the life of the process, including a failure.
  static const Result<ElfMachine> running = read_elf_machine("/proc/self/exe");
  return running;
}

}  // namespace vlm::update
