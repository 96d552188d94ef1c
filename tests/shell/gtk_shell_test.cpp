// Runs the real GTK window with the embedded page (needs a display: run inside
// tests/session/system-session.sh; the shell runs once per process, so one case per run). The
// program's commands are answered by a recording handler, so this proves the page, the bridge
// and the event broadcast without the rest of the host, and that no other sender gets through.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "config/app_context.hpp"
#include "config/build_config.hpp"
#include "shell/shell_builder.hpp"

namespace vlm::shell {
namespace {

struct Call {
  std::string name;
  nlohmann::json args;
};

// Answers like the host would: now playing after a delay (as a network command does), null
// for everything else; records every call.
class ScriptedHandler : public CommandHandler {
 public:
  void handle(std::string_view name, const nlohmann::json& args, CommandReply reply) override {
    calls.push_back({std::string(name), args});
    if (name == "fetch_now_playing") {
      auto* pending = new CommandReply(std::move(reply));
      g_timeout_add(
          50,
          [](gpointer data) -> gboolean {
            auto* reply = static_cast<CommandReply*>(data);
            nlohmann::ordered_json track = {
                {"id", "t-1"},       {"artist", "Scripted Artist"}, {"title", "Scripted Title"},
                {"artUrl", nullptr}, {"duration", nullptr},         {"elapsed", nullptr}};
            nlohmann::ordered_json next = track;
            next["id"] = "t-2";
            (*reply)(nlohmann::ordered_json{{"track", track}, {"nextTrack", next}});
            delete reply;
            return G_SOURCE_REMOVE;
          },
          pending);
      return;
    }
    if (name == "fetch_saturday_mix_feed")
      return reply(make_error("Saturday Mix request failed: test"));
    reply(nlohmann::ordered_json(nullptr));
    if (on_call) on_call(calls.back());
  }
  std::vector<Call> calls;
  std::function<void(const Call&)> on_call;
};

std::optional<double> reported_volume(const Call& call) {
  if (call.name != "sync_menu_bar_state") return std::nullopt;
  return call.args.at("snapshot").at("volume").get<double>();
}

TEST(GtkShell, PageTalksToTheHostThroughTheBridge) {
  ScriptedHandler handler;
  App* app = nullptr;
  bool volume_event_sent = false;
  bool saw_track_report = false;
  bool saw_event_report = false;

  handler.on_call = [&](const Call& call) {
    if (call.name != "sync_menu_bar_state") return;
    const auto& snapshot = call.args.at("snapshot");
    if (snapshot.at("title") == "Scripted Title") saw_track_report = true;
    if (saw_track_report && !volume_event_sent) {
      volume_event_sent = true;
      // A menu entry's event reaches the page, which reports the new volume back.
      EXPECT_TRUE(app->emit("vlm-volume-set", 0.25).ok());
    }
    if (volume_event_sent && reported_volume(call) == 0.25) {
      saw_event_report = true;
      gtk_main_quit();
    }
  };

  ShellBuilder builder;
  bool had_main_window = false;
  bool had_other_window = true;
  builder.invoke_handler(&handler).setup([&](App& running) {
    app = &running;
    had_main_window = running.get_window("main") != nullptr;
    had_other_window = running.get_window("other") != nullptr;
    return Status::success();
  });
  g_timeout_add_seconds(
      40,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  builder.run(config::build_app_context());

  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(saw_track_report) << "the page never reported the fetched track";
  EXPECT_TRUE(saw_event_report) << "the page never acted on vlm-volume-set";
  bool asked_now_playing = false;
  for (const Call& call : handler.calls) asked_now_playing |= call.name == "fetch_now_playing";
  EXPECT_TRUE(asked_now_playing);
  EXPECT_TRUE(had_main_window);
  EXPECT_FALSE(had_other_window);
}

// Runs `drive` once the main loop is idle, then leaves the loop; takes ownership of it.
void drive_then_quit(std::function<void()>* drive) {
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* drive = static_cast<std::function<void()>*>(data);
        (*drive)();
        delete drive;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      drive);
}

// Runs the main loop until `done` answers true or `seconds` have passed; returns `done`.
bool pump_until(const std::function<bool()>& done, int seconds) {
  const gint64 deadline = g_get_monotonic_time() + gint64{seconds} * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return done();
}

WebKitWebView* find_web_view() {
  GList* windows = gtk_window_list_toplevels();
  WebKitWebView* found = nullptr;
  for (GList* node = windows; node != nullptr && found == nullptr; node = node->next) {
    GtkWidget* child = GTK_IS_BIN(node->data) ? gtk_bin_get_child(GTK_BIN(node->data)) : nullptr;
    if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) found = WEBKIT_WEB_VIEW(child);
  }
  g_list_free(windows);
  return found;
}

// Runs `script` in the page's top frame and answers its value as text.
std::string evaluate(WebKitWebView* view, const std::string& script) {
  std::optional<std::string> answer;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto& answer = *static_cast<std::optional<std::string>*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          answer = std::string("script failed: ") + error->message;
          g_error_free(error);
          return;
        }
        char* text = jsc_value_to_string(value);
        answer = text ? text : "";
        g_free(text);
        g_object_unref(value);
      },
      &answer);
  pump_until([&] { return answer.has_value(); }, 10);
  return answer.value_or("no answer");
}

// Serves one HTML page on 127.0.0.1, whatever is asked: a site of another origin.
class OnePageServer {
 public:
  explicit OnePageServer(std::string html) : html_(std::move(html)) {
    service_ = g_socket_service_new();
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    if (g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr)) {
      port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
      g_object_unref(bound);
    }
    g_object_unref(address);
    g_object_unref(loopback);
    g_signal_connect(service_, "incoming", G_CALLBACK(answer), this);
    g_socket_service_start(service_);
  }
  ~OnePageServer() {
    g_socket_service_stop(service_);
    g_object_unref(service_);
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  static gboolean answer(GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
    const std::string& html = static_cast<OnePageServer*>(self)->html_;
    char request[4096];
    g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection)), request,
                        sizeof request, nullptr, nullptr);
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
        std::to_string(html.size()) + "\r\n\r\n" + html;
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)),
                              response.data(), response.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }

  std::string html_;
  GSocketService* service_ = nullptr;
  guint16 port_ = 0;
};

// What a frame's script does to reach the host: post a command straight to the bridge's
// message handler, then tell the top frame how that went under the name `name_expression`
// (a script expression).
std::string probe_script(const std::string& name_expression) {
  return "(() => {\n"
         "  const report = (outcome) => window.top.postMessage({ probe: " +
         name_expression +
         ", outcome }, '*');\n"
         "  const handler = window.webkit && window.webkit.messageHandlers &&\n"
         "    window.webkit.messageHandlers.vlm;\n"
         "  if (!handler) return report('no handler');\n"
         "  handler.postMessage({ cmd: 'window_control', args: { action: 'probe' } }).then(\n"
         "    () => report('answered'),\n"
         "    (error) => report('refused: ' + (error && error.message ? error.message : error)));\n"
         "})();";
}

std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

std::string probe_page(const std::string& name_expression) {
  return "<!doctype html><title>probe</title><script>" + probe_script(name_expression) +
         "</script>";
}

// The handler answers every frame of the view: only the page's own bridge script may use it.
// Frames of other origins are not loaded at all; a frame that does load (a blank one the page
// writes into) and the top frame itself, posting without the bridge's key, are refused.
TEST(GtkShell, OnlyThePageBridgeReachesTheHost) {
  const std::string refused = "refused: The bridge serves the app's page only.";
  const std::string blocked = "never ran";
  // The other origin's page takes its name from its path.
  OnePageServer foreign(probe_page("decodeURIComponent(location.pathname.slice(1))"));
  auto foreign_url = [&](const std::string& name) {
    gchar* path = g_uri_escape_string(name.c_str(), nullptr, FALSE);
    const std::string url = quoted(foreign.origin() + "/" + path);
    g_free(path);
    return url;
  };
  struct Sender {
    std::string name;
    std::string script;  // run in the top frame; `frame()` appends an iframe
    std::string outcome;
  };
  const std::vector<Sender> senders{
      {"frame of another origin", "frame().src = " + foreign_url("frame of another origin") + ";",
       blocked},
      {"data URL frame",
       "frame().src = 'data:text/html,' + encodeURIComponent(" +
           quoted(probe_page(quoted("data URL frame"))) + ");",
       blocked},
      {"sandboxed srcdoc frame",
       "const f = frame(); f.sandbox = 'allow-scripts'; f.srcdoc = " +
           quoted(probe_page(quoted("sandboxed srcdoc frame"))) + ";",
       blocked},
      {"object element",
       "const o = document.createElement('object'); o.type = 'text/html'; o.data = " +
           foreign_url("object element") + "; document.body.appendChild(o);",
       blocked},
      {"frame navigated elsewhere",
       "const f = frame(); setTimeout(() => { f.src = " + foreign_url("frame navigated elsewhere") +
           "; }, 100);",
       blocked},
      {"blank frame written by the page",
       "const d = frame().contentDocument; d.open(); d.write(" +
           quoted(probe_page(quoted("blank frame written by the page"))) + "); d.close();",
       refused},
      {"top frame without the key", probe_script(quoted("top frame without the key")), refused},
  };

  ScriptedHandler handler;
  bool page_ready = false;
  std::map<std::string, std::string> outcomes;
  std::string own_command;
  handler.on_call = [&](const Call& call) { page_ready |= call.name == "sync_menu_bar_state"; };

  ShellBuilder builder;
  builder.invoke_handler(&handler).setup([&](App&) {
    auto* drive = new std::function<void()>([&] {
      if (!pump_until([&] { return page_ready; }, 40)) return;
      WebKitWebView* view = find_web_view();
      if (view == nullptr) return;
      std::string script =
          "window.__probes = {};\n"
          "window.addEventListener('message', (event) => {\n"
          "  if (event.data && event.data.probe) window.__probes[event.data.probe] = "
          "event.data.outcome;\n"
          "});\n"
          "const frame = () => document.body.appendChild(document.createElement('iframe'));\n";
      for (const Sender& sender : senders) script += "{ " + sender.script + " }\n";
      evaluate(view, script + "'started'");
      auto read_outcomes = [&] {
        const auto probes = nlohmann::json::parse(evaluate(view, "JSON.stringify(window.__probes)"),
                                                  nullptr, false);
        if (!probes.is_object()) return;
        for (const auto& [name, outcome] : probes.items()) outcomes[name] = outcome;
      };
      // The two senders that run report within moments; the frames that must never run get
      // two seconds more to show that they do not.
      pump_until(
          [&] {
            read_outcomes();
            return outcomes.size() >= 2;
          },
          15);
      pump_until([] { return false; }, 2);
      read_outcomes();
      own_command = evaluate(view,
                             "window.__VLM_HOST__.invoke('window_control', { action: 'own-page' })"
                             "  .then(() => { window.__own = 'answered'; },"
                             "        (error) => { window.__own = 'refused: ' + error; });"
                             "'sent'");
      pump_until([&] { return evaluate(view, "String(window.__own)") != "undefined"; }, 10);
      own_command = evaluate(view, "String(window.__own)");
    });
    drive_then_quit(drive);
    return Status::success();
  });
  builder.run(config::build_app_context());

  ASSERT_TRUE(page_ready) << "the page never reported its state";
  for (const Sender& sender : senders) {
    const auto found = outcomes.find(sender.name);
    EXPECT_EQ(found == outcomes.end() ? blocked : found->second, sender.outcome) << sender.name;
  }
  for (const Call& call : handler.calls) {
    if (call.name == "window_control") {
      EXPECT_NE(call.args.value("action", ""), "probe") << "a probe reached the host";
    }
  }
  EXPECT_EQ(own_command, "answered") << "the page's own bridge stopped working";
}

std::string read_text(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The first field of /proc/PID/stat after the command name: the parent's id.
int parent_of(int pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  char state = 0;
  int parent = 0;
  std::sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent);
  return parent;
}

std::string command_name(int pid) {
  std::string name = read_text("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// The web processes started under this process, with the name of each one's parent.
std::vector<std::pair<int, std::string>> web_processes_and_parents() {
  std::vector<std::pair<int, std::string>> found;
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (proc == nullptr) return found;
  while (const char* entry = g_dir_read_name(proc)) {
    const int pid = std::atoi(entry);
    if (pid <= 0 || command_name(pid).rfind("WebKitWebProc", 0) != 0) continue;
    for (int up = parent_of(pid); up > 1; up = parent_of(up)) {
      if (up == getpid()) {
        found.emplace_back(pid, command_name(parent_of(pid)));
        break;
      }
    }
  }
  g_dir_close(proc);
  return found;
}

// The page's web process runs sandboxed, and the view keeps to the one page: no new window
// except the player's own links (handed to xdg-open), each refused address told once on
// standard error, no full screen, every permission request denied, no stock context menu.
TEST(GtkShell, TheViewKeepsToItsPage) {
  // A fake xdg-open first on PATH writes each address it is given to a file.
  gchar* temp = g_dir_make_tmp("vlm-shell-XXXXXX", nullptr);
  ASSERT_NE(temp, nullptr);
  const std::string dir = temp;
  g_free(temp);
  const std::string opened = dir + "/opened", errors = dir + "/stderr";
  {
    std::ofstream fake(dir + "/xdg-open");
    fake << "#!/bin/sh\nprintf '%s\\n' \"$*\" >>'" << opened << "'\n";
  }
  chmod((dir + "/xdg-open").c_str(), 0755);
  g_setenv("PATH", (dir + ":" + g_getenv("PATH")).c_str(), TRUE);
  std::fflush(stderr);
  const int saved_stderr = dup(2);
  FILE* error_file = std::fopen(errors.c_str(), "w");
  ASSERT_NE(error_file, nullptr);
  dup2(fileno(error_file), 2);

  const std::string foreign = "https://foreign.example/window";
  const std::string foreign_link = "https://foreign.example/link";
  const std::string records(config::records_collection_url);
  ScriptedHandler handler;
  bool page_ready = false;
  handler.on_call = [&](const Call& call) { page_ready |= call.name == "sync_menu_bar_state"; };
  std::map<std::string, std::string> outcomes;
  bool sandbox_setting = false;
  std::vector<std::pair<int, std::string>> web_processes;
  int menus_shown = 0;

  ShellBuilder builder;
  builder.invoke_handler(&handler).setup([&](App&) {
    auto* drive = new std::function<void()>([&] {
      if (!pump_until([&] { return page_ready; }, 40)) return;
      WebKitWebView* view = find_web_view();
      if (view == nullptr) return;
      sandbox_setting = webkit_web_context_get_sandbox_enabled(webkit_web_view_get_context(view));
      web_processes = web_processes_and_parents();
      // Runs after the shell's own handler: reached only when that one lets the menu show.
      g_signal_connect(view, "context-menu",
                       G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                      WebKitHitTestResult*, gpointer shown) -> gboolean {
                         ++*static_cast<int*>(shown);
                         return TRUE;
                       }),
                       &menus_shown);

      // Each step on its own: one that throws (an interface not there at all) stops no other.
      const std::vector<std::string> steps{
          "window.__out.fullscreenEnabled = String(document.fullscreenEnabled);",
          "window.__out.fullscreen = 'pending';\n"
          "document.documentElement.requestFullscreen().then(...note('fullscreen'));",
          "Notification.requestPermission().then(...note('notifications'));",
          "navigator.geolocation.getCurrentPosition(() => { window.__out.location = 'given'; },\n"
          "  (e) => { window.__out.location = 'error ' + e.code; });",
          "addEventListener('contextmenu', () => { window.__out.contextmenu++; });",
          "window.open(" + quoted(foreign) + ");",
          "window.open(" + quoted(foreign) + ", '_blank', 'noopener');",
          "const a = document.createElement('a'); a.href = " + quoted(foreign_link) +
              "; a.target = '_blank'; document.body.appendChild(a); a.click();",
          "window.open(" + quoted(records) + ", '_blank', 'noopener,noreferrer');",
      };
      std::string script =
          "window.__out = { contextmenu: 0 };\n"
          "const note = (name) => [(v) => { window.__out[name] = String(v); },\n"
          "  (e) => { window.__out[name] = 'refused: ' + (e && e.name ? e.name : e); }];\n";
      for (const std::string& step : steps)
        script += "try {\n" + step +
                  "\n} catch (e) { window.__out.thrown = (window.__out.thrown "
                  "|| '') + String(e) + '; '; }\n";
      evaluate(view, script + "'started'");
      // A right click on the page, as the pointer makes it (GTK ignores synthetic events).
      int left = 0, top = 0;
      gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &left, &top);
      const std::string click =
          "xdotool mousemove " +
          std::to_string(left + gtk_widget_get_allocated_width(GTK_WIDGET(view)) / 2) + " " +
          std::to_string(top + gtk_widget_get_allocated_height(GTK_WIDGET(view)) / 2) + " click 3";
      g_spawn_command_line_async(click.c_str(), nullptr);
      auto read_outcomes = [&] {
        const auto out =
            nlohmann::json::parse(evaluate(view, "JSON.stringify(window.__out)"), nullptr, false);
        if (!out.is_object()) return;
        for (const auto& [name, outcome] : out.items())
          outcomes[name] = outcome.is_string() ? outcome.get<std::string>() : outcome.dump();
      };
      pump_until(
          [&] {
            read_outcomes();
            return outcomes.count("notifications") && outcomes.count("location") &&
                   outcomes["fullscreen"] != "pending" && outcomes["contextmenu"] != "0" &&
                   read_text(opened).find(records) != std::string::npos;
          },
          15);
      pump_until([] { return false; }, 1);  // a late window or menu would show by now
      read_outcomes();
    });
    drive_then_quit(drive);
    return Status::success();
  });
  builder.run(config::build_app_context());
  std::fflush(stderr);
  dup2(saved_stderr, 2);
  close(saved_stderr);
  std::fclose(error_file);

  ASSERT_TRUE(page_ready) << "the page never reported its state";
  EXPECT_EQ(sandbox_setting, config::web_sandbox);
  ASSERT_FALSE(web_processes.empty()) << "no web process found under the test";
  for (const auto& [pid, parent] : web_processes)
    EXPECT_EQ(parent == "bwrap", config::web_sandbox)
        << "web process " << pid << " under " << parent;
  EXPECT_EQ(read_text(opened), records + "\n") << "xdg-open was started for other addresses";
  const std::string told = read_text(errors);
  auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (auto at = told.find(text); at != std::string::npos; at = told.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("refused a new window for " + foreign + ":"), 1u) << told;
  EXPECT_EQ(count("refused a new window for " + foreign_link + ":"), 1u) << told;
  // With full screen off the interface is not there at all: the call throws and stays pending.
  EXPECT_NE(outcomes["fullscreenEnabled"], "true");
  EXPECT_TRUE(outcomes["fullscreen"] == "pending" || outcomes["fullscreen"].starts_with("refused"))
      << outcomes["fullscreen"] << "; thrown: " << outcomes["thrown"];
  EXPECT_EQ(outcomes["notifications"], "denied") << "thrown: " << outcomes["thrown"];
  EXPECT_EQ(outcomes["location"], "error 1");
  EXPECT_NE(outcomes["contextmenu"], "0") << "the right click never reached the page";
  EXPECT_EQ(menus_shown, 0) << "a context menu was let through";
}

}  // namespace
}  // namespace vlm::shell
