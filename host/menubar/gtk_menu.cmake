# The GTK menu factory (GtkMenu + libayatana-appindicator): the only menu code that sees GTK.
pkg_check_modules(VLM_GTK_MENU_DEPS REQUIRED IMPORTED_TARGET
  gtk+-3.0 ayatana-appindicator3-0.1 gdk-pixbuf-2.0)

add_library(vlm_shell_gtk_menu STATIC ${CMAKE_SOURCE_DIR}/host/shell/gtk/gtk_menu.cpp)
target_link_libraries(vlm_shell_gtk_menu PUBLIC vlm_core PRIVATE PkgConfig::VLM_GTK_MENU_DEPS)
