# Script mode: cmake -DROOTS_DIR=<dir of PEM .crt files> -DEXTRA_ROOT=<PEM file or empty>
#                    -DOUTPUT=<file.cpp> -P make_root_bundle.cmake
# Writes a .cpp holding the public roots and the extra root as PEM text, so that the
# executable trusts exactly these and never the machine's own store.
file(GLOB root_files "${ROOTS_DIR}/*.crt")
list(SORT root_files)
if(NOT root_files)
  message(FATAL_ERROR "No root certificates found in ${ROOTS_DIR}")
endif()

function(pem_literal out_var file)
  file(READ "${file}" pem)
  string(REPLACE "\r" "" pem "${pem}")
  if(NOT pem MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "Not a PEM certificate: ${file}")
  endif()
  if(pem MATCHES "\\)pem\"")
    message(FATAL_ERROR "Unexpected text in ${file}")
  endif()
  get_filename_component(name "${file}" NAME)
  set(${out_var} "    // ${name}\n    R\"pem(${pem})pem\"\n" PARENT_SCOPE)
endfunction()

set(public_text "")
foreach(file IN LISTS root_files)
  pem_literal(literal "${file}")
  string(APPEND public_text "${literal}")
endforeach()

set(extra_text "    \"\"\n")
if(EXTRA_ROOT)
  pem_literal(extra_text "${EXTRA_ROOT}")
endif()

list(LENGTH root_files root_count)
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from ${ROOTS_DIR} (${root_count} roots). Do not edit.\n"
  "#include \"net/built_in_roots.hpp\"\n\n"
  "namespace vlm::net {\n\n"
  "std::string_view public_roots_pem() {\n  static constexpr char text[] =\n${public_text};\n"
  "  return {text, sizeof text - 1};\n}\n\n"
  "std::string_view extra_root_pem() {\n  static constexpr char text[] =\n${extra_text};\n"
  "  return {text, sizeof text - 1};\n}\n\n"
  "}  // namespace vlm::net\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
