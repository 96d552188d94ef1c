// Build tool: writes a square PNG of the application image at one size, for the icon theme.
//   vlm-scale-icon SOURCE.png SIZE OUTPUT.png
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vlm-scale-icon SOURCE.png SIZE OUTPUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  if (size <= 0 || size > 4096) {
    std::fprintf(stderr, "vlm-scale-icon: bad size %s\n", argv[2]);
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* source = gdk_pixbuf_new_from_file(argv[1], &error);
  if (source == nullptr) {
    std::fprintf(stderr, "vlm-scale-icon: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER);
  g_object_unref(source);
  const bool saved = gdk_pixbuf_save(scaled, argv[3], "png", &error, nullptr);
  g_object_unref(scaled);
  if (!saved) {
    std::fprintf(stderr, "vlm-scale-icon: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  return 0;
}
