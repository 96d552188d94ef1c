// A notification service that never answers, for the system tests and benchmarks of a hung
// notification daemon: it owns org.freedesktop.Notifications on the session bus, appends each
// Notify call to FILE as "APP<TAB>SUMMARY<TAB>BODY" and keeps the call waiting for ever.
// Ends on SIGTERM or SIGINT; exits 1 when the name is taken already.
//   vlm-silent-notification-service FILE
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Registers one object that speaks the notification interface, takes the service name and runs a
// main loop until a signal or the loss of the name ends it. Bus calls arrive in on_call, which
// records and holds each Notify but answers the other methods, so a client that first asks for
// capabilities gets as far as the call that hangs. One Service on main's stack carries the state
// between main and the callbacks.
constexpr char kInterface[] = R"XML(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/>
      <arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/>
      <arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg name="capabilities" type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg name="name" type="s" direction="out"/>
      <arg name="vendor" type="s" direction="out"/>
      <arg name="version" type="s" direction="out"/>
      <arg name="spec_version" type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg name="id" type="u" direction="in"/></method>
  </interface>
</node>)XML";

struct Service {
  const char* record_file = nullptr;
  // One reference per held Notify, given back once the loop has ended.
  std::vector<GDBusMethodInvocation*> unanswered;
  GMainLoop* loop = nullptr;
  // Becomes the exit code; on_name_lost sets it to 1.
  int status = 0;
};

void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& service = *static_cast<Service*>(data);
  if (std::strcmp(method, "Notify") == 0) {
    const char* app = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, nullptr, nullptr, &summary, &body,
                  nullptr, nullptr, nullptr);
    // The file is opened and closed for each call, so a line is flushed by the time the call is
    // parked and a test can read it while the service runs. If the file cannot be opened, the call
    // goes unrecorded but is held all the same.
    if (FILE* file = std::fopen(service.record_file, "a")) {
      std::fprintf(file, "%s\t%s\t%s\n", app, summary, body);
      std::fclose(file);
    }
    service.unanswered.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)));
    return;
  }
  if (std::strcmp(method, "GetCapabilities") == 0) {
    // Announcing body-markup tells clients that the body is read as markup, so they should escape
    // plain text.
    const char* capabilities[] = {"body", "body-markup", nullptr};
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@as)", g_variant_new_strv(capabilities, -1)));
  } else if (std::strcmp(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "silent-stand-in", "tests", "1", "1.2"));
  } else {
    // CloseNotification has no out-arguments, so a null value is its complete answer.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

void on_name_lost(GDBusConnection*, const char* name, gpointer data) {
  auto& service = *static_cast<Service*>(data);
  // Without queueing, a name that already has an owner is reported here at once instead of being
  // waited for.
  std::fprintf(stderr, "vlm-silent-notification-service: %s is taken\n", name);
  service.status = 1;
  g_main_loop_quit(service.loop);
}

gboolean quit(gpointer data) {
  g_main_loop_quit(static_cast<Service*>(data)->loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vlm-silent-notification-service FILE\n");
    // Wrong usage exits with 2, which keeps it apart from the 1 for a bus failure or a taken name.
    return 2;
  }
  Service service;
  service.record_file = argv[1];

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "vlm-silent-notification-service: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                    &vtable, &service, nullptr, nullptr);
  // The loop must exist before the name is requested, because on_name_lost quits it.
  service.loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications",
                               G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, on_name_lost, &service,
                               nullptr);
  // GLib calls quit from the main loop and not inside the signal handler, so it may use ordinary
  // GLib functions. The code after the loop then runs and cleans up.
  g_unix_signal_add(SIGTERM, quit, &service);
  g_unix_signal_add(SIGINT, quit, &service);
  g_main_loop_run(service.loop);

  for (GDBusMethodInvocation* invocation : service.unanswered) g_object_unref(invocation);
  g_main_loop_unref(service.loop);
  g_dbus_node_info_unref(node);
  g_object_unref(bus);
  return service.status;
}
