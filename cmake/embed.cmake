# The one way bytes get into the executable: vlm-embed-assets (tools/embed-assets) writes them
# into a generated source as string literals.
#
# vlm_embed(<out-var> FILE <input> FUNCTION <namespace>::<function>)
#   adds a source defining `std::span<const unsigned char> <namespace>::<function>()`
#   holding the file's bytes unchanged.
# vlm_embed(<out-var> PAGE <dist-dir> DEPENDS <files...>)
#   adds a source defining `vlm::shell::embedded_assets()`: every file under <dist-dir>,
#   brotli-compressed, with its path and type (shell/assets/asset_table.hpp).
function(vlm_embed out_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE;FUNCTION;PAGE" "DEPENDS")
  if(arg_FILE AND arg_FUNCTION AND NOT arg_PAGE)
    string(REPLACE "::" "_" name "${arg_FUNCTION}")
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.cpp")
    set(command file "${arg_FILE}" "${output}" "${arg_FUNCTION}")
    set(depends "${arg_FILE}")
    set(comment "Embedding ${arg_FILE}")
  elseif(arg_PAGE AND NOT arg_FILE AND NOT arg_FUNCTION)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/page_assets.cpp")
    set(command page "${arg_PAGE}" "${output}")
    set(depends "")
    set(comment "Embedding the page")
  else()
    message(FATAL_ERROR "vlm_embed: give FILE and FUNCTION, or PAGE")
  endif()
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND vlm-embed-assets ${command}
    DEPENDS ${depends} ${arg_DEPENDS} vlm-embed-assets
    COMMENT "${comment}"
    VERBATIM)
  set(${out_var} ${${out_var}} "${output}" PARENT_SCOPE)
endfunction()
