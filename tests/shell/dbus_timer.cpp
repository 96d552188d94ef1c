// Times D-Bus calls to the player from one long-lived session connection, so a system test or a
// benchmark measures how fast the player answers rather than how fast a client program starts.
// Steps run in order; each prints one line with whole and fractional milliseconds:
//   call   DEST PATH INTERFACE METHOD ARGS        -> "call MS"   one round trip
//   wait   DEST PATH INTERFACE METHOD ARGS TEXT   -> "wait MS"   repeats the call every 10 ms
//                                                    until its printed reply contains TEXT
//   sample DEST PATH INTERFACE METHOD ARGS N EVERY -> "sample max MS median MS" over N calls
//                                                    started EVERY ms apart
// ARGS is a GVariant tuple in text form, e.g. "(0, -1, @as [])". Exit status 1 on a failed call
// or a wait longer than 60 s.
#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Call {
  const char* dest;
  const char* path;
  const char* interface;
  const char* method;
  GVariant* args;
};

double now_ms() { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }

// The reply in text form, or nothing after printing the failure.
bool call_once(GDBusConnection* bus, const Call& call, std::string* printed) {
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, call.dest, call.path, call.interface, call.method, call.args,
                                  nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 60000, nullptr, &error);
  if (reply == nullptr) {
    std::fprintf(stderr, "vlm-dbus-timer: %s.%s: %s\n", call.interface, call.method,
                 error->message);
    g_error_free(error);
    return false;
  }
  if (printed != nullptr) {
    gchar* text = g_variant_print(reply, FALSE);
    *printed = text;
    g_free(text);
  }
  g_variant_unref(reply);
  return true;
}

bool parse_call(char** argv, Call& call) {
  GError* error = nullptr;
  call = {argv[0], argv[1], argv[2], argv[3],
          g_variant_parse(nullptr, argv[4], nullptr, nullptr, &error)};
  if (call.args == nullptr) {
    std::fprintf(stderr, "vlm-dbus-timer: bad arguments %s: %s\n", argv[4], error->message);
    g_error_free(error);
    return false;
  }
  g_variant_ref_sink(call.args);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    std::fprintf(stderr, "vlm-dbus-timer: no session bus\n");
    return 1;
  }
  int i = 1;
  while (i < argc) {
    const std::string kind = argv[i];
    const int extra = kind == "wait" ? 1 : kind == "sample" ? 2 : kind == "call" ? 0 : -1;
    if (extra < 0 || i + 5 + extra >= argc) {
      std::fprintf(stderr,
                   "usage: vlm-dbus-timer (call|wait|sample) DEST PATH INTERFACE METHOD "
                   "ARGS [TEXT | N EVERY] ...\n");
      return 2;
    }
    Call call{};
    if (!parse_call(argv + i + 1, call)) return 2;
    const double start = now_ms();
    if (kind == "call") {
      if (!call_once(bus, call, nullptr)) return 1;
      std::printf("call %.1f\n", now_ms() - start);
    } else if (kind == "wait") {
      const char* text = argv[i + 6];
      std::string reply;
      while (true) {
        if (!call_once(bus, call, &reply)) return 1;
        if (reply.find(text) != std::string::npos) break;
        if (now_ms() - start > 60000) {
          std::fprintf(stderr, "vlm-dbus-timer: no reply held \"%s\"\n", text);
          return 1;
        }
        g_usleep(10000);
      }
      std::printf("wait %.1f\n", now_ms() - start);
    } else {
      const int count = std::max(1, std::atoi(argv[i + 6]));
      const int every = std::atoi(argv[i + 7]);
      std::vector<double> times;
      for (int n = 0; n < count; ++n) {
        const double began = now_ms();
        if (!call_once(bus, call, nullptr)) return 1;
        times.push_back(now_ms() - began);
        const double next = start + static_cast<double>((n + 1) * every);
        if (next > now_ms()) g_usleep(static_cast<gulong>((next - now_ms()) * 1000.0));
      }
      std::sort(times.begin(), times.end());
      std::printf("sample max %.1f median %.1f\n", times.back(), times[times.size() / 2]);
    }
    std::fflush(stdout);
    g_variant_unref(call.args);
    i += 6 + extra;
  }
  g_object_unref(bus);
  return 0;
}
