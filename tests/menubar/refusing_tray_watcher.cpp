// A tray host that never takes an item, for the system tests: it owns the StatusNotifier
// watcher's name on the session bus and answers every item's registration with an error (with
// --silent it never answers at all). Each attempt is appended to FILE as "SENDER/PATH", so a
// test can still reach the item's menu directly. Ends on SIGTERM or SIGINT.
//   vlm-refusing-tray-watcher [--silent] FILE
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kInterface[] = R"XML(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>)XML";

struct Watcher {
  bool silent = false;
  std::string record_file;
  std::vector<GDBusMethodInvocation*> unanswered;
};

void record(const Watcher& watcher, const std::string& line) {
  if (FILE* file = std::fopen(watcher.record_file.c_str(), "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

void on_call(GDBusConnection*, const char* sender, const char*, const char*, const char* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& watcher = *static_cast<Watcher*>(data);
  if (std::strcmp(method, "RegisterStatusNotifierItem") != 0) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  const char* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  // Items name either their object path (sent from their own connection) or a bus name.
  record(watcher, service[0] == '/' ? std::string(sender) + service : std::string(service));
  if (watcher.silent) {
    watcher.unanswered.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)));
    return;
  }
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                             "This tray host takes no items.");
}

GVariant* on_get(GDBusConnection*, const char*, const char*, const char*, const char* property,
                 GError**, gpointer) {
  if (std::strcmp(property, "RegisteredStatusNotifierItems") == 0)
    return g_variant_new_strv(nullptr, 0);
  if (std::strcmp(property, "IsStatusNotifierHostRegistered") == 0)
    return g_variant_new_boolean(TRUE);
  return g_variant_new_int32(0);
}

}  // namespace

int main(int argc, char** argv) {
  Watcher watcher;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--silent") == 0) {
    watcher.silent = true;
    first = 2;
  }
  if (argc != first + 1) {
    std::fprintf(stderr, "usage: vlm-refusing-tray-watcher [--silent] FILE\n");
    return 2;
  }
  watcher.record_file = argv[first];

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "vlm-refusing-tray-watcher: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  static const GDBusInterfaceVTable vtable{on_call, on_get, nullptr, {}};
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                    &watcher, nullptr, nullptr);
  g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                               nullptr, nullptr, nullptr, nullptr);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  auto quit = [](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGTERM, quit, loop);
  g_unix_signal_add(SIGINT, quit, loop);
  g_main_loop_run(loop);

  for (GDBusMethodInvocation* invocation : watcher.unanswered) g_object_unref(invocation);
  g_main_loop_unref(loop);
  g_dbus_node_info_unref(node);
  g_object_unref(bus);
  return 0;
}
