# vlm_embed_binary(<out-var> <input-file> <symbol> <namespace>): adds a generated .cpp to
# <out-var> defining `std::span<const unsigned char> <namespace>::<symbol>()`.
function(vlm_embed_binary out_var input symbol namespace)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -DNAMESPACE=${namespace} -P ${PROJECT_SOURCE_DIR}/cmake/embed-binary.cmake
    DEPENDS "${input}" ${PROJECT_SOURCE_DIR}/cmake/embed-binary.cmake
    VERBATIM)
  set(${out_var} ${${out_var}} "${output}" PARENT_SCOPE)
endfunction()
