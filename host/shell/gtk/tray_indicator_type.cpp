// A subtype of the application indicator whose fallback knows about Wayland: the stock one
// makes a GtkStatusIcon, which on Wayland has no widget behind it and raises a GTK critical
// for every icon update.
#include "shell/gtk/tray_indicator_type.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator-enum-types.h>

#include <cstdio>

namespace vlm::shell::gtk {
namespace {

GtkStatusIcon* (*stock_fallback)(AppIndicator*) = nullptr;
void (*stock_unfallback)(AppIndicator*, GtkStatusIcon*) = nullptr;

bool on_wayland() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && g_strcmp0(G_OBJECT_TYPE_NAME(display), "GdkWaylandDisplay") == 0;
}

GtkStatusIcon* fallback(AppIndicator* indicator) {
  if (!on_wayland()) return stock_fallback ? stock_fallback(indicator) : nullptr;
  static bool said = false;
  if (!said) {
    std::fputs(
        "No tray host on this Wayland desktop: the menu bar item stays hidden until one appears.\n",
        stderr);
    said = true;
  }
  return nullptr;
}

void unfallback(AppIndicator* indicator, GtkStatusIcon* status_icon) {
  if (status_icon != nullptr && stock_unfallback != nullptr)
    stock_unfallback(indicator, status_icon);
}

void class_init(gpointer klass, gpointer) {
  auto* indicator_class = static_cast<AppIndicatorClass*>(klass);
  stock_fallback = indicator_class->fallback;
  stock_unfallback = indicator_class->unfallback;
  indicator_class->fallback = fallback;
  indicator_class->unfallback = unfallback;
}

GType tray_indicator_type() {
  static const GType type = [] {
    GTypeQuery parent;
    g_type_query(APP_INDICATOR_TYPE, &parent);
    return g_type_register_static_simple(APP_INDICATOR_TYPE, "VlmTrayIndicator", parent.class_size,
                                         class_init, parent.instance_size, nullptr,
                                         static_cast<GTypeFlags>(0));
  }();
  return type;
}

// The category as the indicator's "category" property spells it (the enum's nick).
const char* category_name(AppIndicatorCategory category) {
  // The enum class is kept referenced for the process's life: the nick belongs to it.
  static auto* categories =
      static_cast<GEnumClass*>(g_type_class_ref(APP_INDICATOR_TYPE_INDICATOR_CATEGORY));
  const GEnumValue* value = g_enum_get_value(categories, category);
  return value ? value->value_nick : "ApplicationStatus";
}

}  // namespace

AppIndicator* make_tray_indicator(const std::string& id, const std::string& icon_dir) {
  return APP_INDICATOR(g_object_new(tray_indicator_type(), "id", id.c_str(), "category",
                                    category_name(APP_INDICATOR_CATEGORY_APPLICATION_STATUS),
                                    "icon-name", id.c_str(), "icon-theme-path", icon_dir.c_str(),
                                    nullptr));
}

}  // namespace vlm::shell::gtk
