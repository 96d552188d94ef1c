# Header-only fakes of the shell seam, shared by the test folders that include this file.
if(NOT TARGET vlm_test_fakes)
  add_library(vlm_test_fakes INTERFACE)
  target_include_directories(vlm_test_fakes INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(vlm_test_fakes INTERFACE vlm_core)
endif()
