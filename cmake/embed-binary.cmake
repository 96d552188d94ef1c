# Script mode: cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -DNAMESPACE=ns -P embed-binary.cmake
# Writes a .cpp that defines `std::span<const unsigned char> <ns>::<name>()` with the file's bytes.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}. Do not edit.\n#include <span>\n\nnamespace ${NAMESPACE} {\n"
  "namespace {\nconst unsigned char data[] = {\n${bytes}\n};\n}  // namespace\n"
  "std::span<const unsigned char> ${SYMBOL}() { return data; }\n}  // namespace ${NAMESPACE}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
