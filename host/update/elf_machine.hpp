#pragma once
// Which machine an executable was built for, read from its ELF header, so an update never puts
// a program for another processor or word size in place of the running one.
#include <cstdint>
#include <filesystem>

#include "core/result.hpp"

namespace vlm::update {

struct ElfMachine {
  unsigned char word_size = 0;   // e_ident[EI_CLASS]: ELFCLASS32 or ELFCLASS64
  unsigned char byte_order = 0;  // e_ident[EI_DATA]: ELFDATA2LSB or ELFDATA2MSB
  std::uint16_t machine = 0;     // e_machine, e.g. EM_X86_64

  bool operator==(const ElfMachine&) const = default;
};

// The header of a file that is an ELF executable or shared object (position-independent
// programs are the latter). Links are followed: the caller checks what kind of file it is.
Result<ElfMachine> read_elf_machine(const std::filesystem::path& file);

// The running program's own header, read once from /proc/self/exe.
Result<ElfMachine> running_elf_machine();

}  // namespace vlm::update
