#include "shell/gtk/gtk_app.hpp"

#include "shell/gtk/main_loop.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/detached_process.hpp"
#include "shell/bridge_script.hpp"
#include "shell/graphics_drivers.hpp"
#include "shell/gtk/automation.hpp"
#include "shell/gtk/gtk_menu.hpp"
#include "shell/gtk/web_process/media_framework_message.hpp"

namespace vlm::shell::gtk {

namespace {

constexpr const char* app_scheme = "vlm";
constexpr std::string_view app_origin = "vlm://app/";

std::string uri_origin(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  const auto path_start = url.find('/', scheme_end + 3);
  return std::string(url.substr(0, path_start == std::string_view::npos ? url.size() : path_start));
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    default:
      return "was ended";
  }
}

// The folder of the web process's extension (the media framework's early start), at the same
// place beside the program in the build tree, a bundle folder and the package; empty when this
// copy of the program has none.
std::string web_extension_folder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const auto folder = exe.parent_path().parent_path() / VLM_WEB_EXTENSION_DIR;
  return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

// Turns on one of the engine's features that are off by default, where this WebKit has it.
void enable_web_feature(WebKitSettings* settings, std::string_view identifier) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature))
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

constexpr const char* page_failure_text =
    "The player's page stopped working several times in a row and was not loaded again.\n\n"
    "Quit the player from its tray menu (or press Ctrl+Q) and start it again.";

}  // namespace

GtkApp::GtkApp(const AppContext& context, std::unique_ptr<MenuFactory> menus)
    : context_(context),
      assets_(context.assets),
      menus_(std::move(menus)),
      new_window_gate_(context.web_view.new_window_addresses) {}

GtkApp::~GtkApp() = default;

Window* GtkApp::get_window(std::string_view label) {
  if (!window_ || label != window_->label() || !window_->native()) return nullptr;
  return window_.get();
}

Status GtkApp::emit(std::string_view event, const nlohmann::json& payload) {
  if (!web_view_) return make_error("No web view is open.");
  const std::string script = event_dispatch_script(event, payload);
  webkit_web_view_evaluate_javascript(web_view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  return {};
}

void GtkApp::run_before_exit() {
  auto steps = std::move(before_exit_);
  before_exit_ = nullptr;
  if (steps) steps();
}

namespace {

// A Quit from the tray menu arrives as a D-Bus call that the menu server has already answered,
// but GDBus sends answers from its own thread: ending the process now would leave the tray
// host without one ("no reply"). The session bus is the one the process already holds.
void deliver_pending_bus_replies() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return;
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
}

}  // namespace

// The exit-time handlers of the libraries (OpenSSL's among them) run only once nothing of
// ours still works in another thread.
void GtkApp::exit(int status) {
  run_before_exit();
  deliver_pending_bus_replies();
  std::exit(status);
}

Status GtkApp::set_activation_policy(ActivationPolicy policy) {
  policy_regular_ = policy == ActivationPolicy::Regular;
  if (window_) window_->set_skip_taskbar(!policy_regular_);
  return {};
}

void GtkApp::run_on_main(std::function<void()> task) { post_to_main_loop(std::move(task)); }

void post_to_main_loop(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool GtkApp::is_app_uri(std::string_view uri) const {
  return uri_origin(uri) == uri_origin(context_.main_window.url);
}

// A new window never opens inside the player: the player's own links go to the listener's
// browser, anything else is refused.
void GtkApp::open_new_window(const std::string& uri) {
  if (new_window_gate_.allows(uri)) {
    spawn_detached({"xdg-open", uri});
    return;
  }
  if (auto notice = new_window_gate_.refusal_notice(uri)) {
    std::fprintf(stderr, "%s\n", notice->c_str());
    std::fflush(stderr);
  }
}

void GtkApp::serve_asset(WebKitURISchemeRequest* request, gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto asset = app->assets_.find(path ? path : "");
  GInputStream* stream = nullptr;
  WebKitURISchemeResponse* response = nullptr;
  if (asset) {
    GBytes* bytes = g_bytes_new(asset->bytes.data(), asset->bytes.size());
    stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->bytes.size()));
    webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
  } else {
    static constexpr char not_found[] = "Not found";
    stream = g_memory_input_stream_new_from_data(not_found, sizeof(not_found) - 1, nullptr);
    response = webkit_uri_scheme_response_new(stream, sizeof(not_found) - 1);
    webkit_uri_scheme_response_set_content_type(response, "text/plain");
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

gboolean GtkApp::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  static constexpr char page_only[] = "The bridge serves the app's page only.";
  // Only the app's own page may use the bridge.
  const char* page_uri = app->web_view_ ? webkit_web_view_get_uri(app->web_view_) : nullptr;
  if (!page_uri || !app->is_app_uri(page_uri) || !app->router_) {
    webkit_script_message_reply_return_error_message(reply, page_only);
    return TRUE;
  }
  char* text = jsc_value_to_json(value, 0);
  auto parsed = parse_bridge_message(text ? text : "");
  g_free(text);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    webkit_script_message_reply_return_error_message(reply, error->c_str());
    return TRUE;
  }
  // The handler does not say which frame posted: every frame of the view can reach it. Only
  // the bridge script in the top frame holds the launch's key.
  if (!is_bridge_key(std::get<BridgeMessage>(parsed).key, app->bridge_key_)) {
    webkit_script_message_reply_return_error_message(reply, page_only);
    return TRUE;
  }
  app->start_media_framework_once();
  JSCContext* context = jsc_value_get_context(value);
  g_object_ref(context);
  webkit_script_message_reply_ref(reply);
  app->router_->route(
      std::get<BridgeMessage>(parsed), [reply, context](Result<nlohmann::ordered_json> result) {
        if (result.ok()) {
          const std::string json =
              result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
          JSCValue* answer = jsc_value_new_string(context, json.c_str());
          webkit_script_message_reply_return_value(reply, answer);
          g_object_unref(answer);
        } else {
          webkit_script_message_reply_return_error_message(reply, result.error().c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
      });
  return TRUE;
}

// Once the page has sent its first command (the request for what is on air, which its HTML sends
// while the page's code still loads), the web process's extension starts the media framework on
// a thread of its own below the page's priority, so the first Play does not wait for it.
void GtkApp::start_media_framework_once() {
  if (media_framework_asked_ || !web_view_) return;
  media_framework_asked_ = true;
  webkit_web_view_send_message_to_page(web_view_,
                                       webkit_user_message_new(media_framework_message, nullptr),
                                       nullptr, nullptr, nullptr);
}

gboolean GtkApp::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    app->open_new_window(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Neither the view nor any frame in it leaves the app's own pages: a frame of another
  // origin never loads, so none can post to the bridge's handler.
  if (!app->is_app_uri(uri) && uri != "about:blank") {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// The web process that runs the page died: the window would stay blank or frozen. The page
// is loaded again a few times; a page that keeps dying leaves a plain message instead.
void GtkApp::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  app->media_framework_asked_ = false;  // the next web process starts it anew
  if (app->page_lost_) app->page_lost_();
  const bool reload = app->page_restarts_.allow_reload(PageRestarts::Clock::now());
  std::fprintf(stderr, "radio-velmora-player: the page's web process %s; %s\n",
               termination_text(reason),
               reload ? "loading the page again" : "too many times in a minute, not reloading");
  std::fflush(stderr);
  if (reload) {
    webkit_web_view_load_uri(app->web_view_, app->context_.main_window.url.c_str());
  } else {
    // Not from inside the web view's own signal: the view is taken out of the window.
    post_to_main_loop([app] { app->show_page_failure(); });
  }
}

void GtkApp::show_page_failure() {
  GtkWindow* window = window_ ? window_->native() : nullptr;
  if (!window || !web_view_) return;
  GtkWidget* view = GTK_WIDGET(web_view_);
  web_view_ = nullptr;  // events and bridge messages now find no page
  gtk_container_remove(GTK_CONTAINER(window), view);

  GtkWidget* label = gtk_label_new(page_failure_text);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(
      css, "label { background-color: #17181c; color: #f0f0f0; padding: 32px; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  gtk_container_add(GTK_CONTAINER(window), label);
  gtk_widget_show(label);
}

GtkWidget* GtkApp::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  static_cast<GtkApp*>(self)->open_new_window(webkit_uri_request_get_uri(request));
  return nullptr;
}

// The page needs none of what a site may ask for (camera, location, notifications, media
// keys...): sound plays by the view's website policy and notifications go through the host.
gboolean GtkApp::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// No stock menu (Reload, Back, Save Image As...): the page is the whole interface. A
// development build keeps only the inspector's entry.
gboolean GtkApp::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                 WebKitHitTestResult*, gpointer self) {
  if (!static_cast<GtkApp*>(self)->context_.web_view.developer_tools) return TRUE;
  webkit_context_menu_remove_all(menu);
  webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(
                                       WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT));
  return FALSE;
}

Status GtkApp::create_main_window(BridgeRouter* router) {
  router_ = router;
  const WindowConfig& config = context_.main_window;
  auto web_context = create_web_context();
  if (!web_context) return Error{web_context.error()};
  auto content = create_bridge_content(config);
  if (!content) {
    g_object_unref(*web_context);
    return Error{content.error()};
  }
  create_web_view(*web_context, *content);
  GtkWidget* window = create_window(config);

  webkit_web_view_load_uri(web_view_, config.url.c_str());
  gtk_widget_show_all(window);
  if (!config.visible) gtk_widget_hide(window);
  if (config.focused) gtk_window_present(GTK_WINDOW(window));
  return {};
}

// The web context of the page: its data folders, caches, sandbox, the app scheme and the
// certificate the build trusts.
Result<WebKitWebContext*> GtkApp::create_web_context() {
  // Local storage lives in the user's data folder under the identifier, between runs.
  const std::string data_dir =
      std::string(g_get_user_data_dir()) + "/" + context_.identity.identifier;
  const std::string cache_dir =
      std::string(g_get_user_cache_dir()) + "/" + context_.identity.identifier;
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data_manager);
  let_graphics_drivers_into_web_processes();
  g_object_unref(data_manager);
  // One document that never navigates: WebKit's smallest caches (measured: less memory while
  // playing, docs/notes/playback-cost.md).
  webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The web process parses what the station sends (media, artwork, feed XML): it runs in
  // WebKit's bubblewrap sandbox, which must be set before its first process starts.
  webkit_web_context_set_sandbox_enabled(web_context, context_.web_view.sandbox);
  // Its extensions start the media framework on a thread of its own once the page is up, so
  // the first Play does not wait for it, and collect the page's script heap once a minute;
  // WebKit makes the folder readable in the sandbox.
  if (const std::string extensions = web_extension_folder(); !extensions.empty())
    webkit_web_context_set_web_extensions_directory(web_context, extensions.c_str());
  if (context_.web_view.automation) allow_automation(web_context, context_.identity, &web_view_);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
  webkit_web_context_register_uri_scheme(web_context, app_scheme, serve_asset, this, nullptr);

  if (!context_.tls.extra_leaf_pem.empty()) {
    GError* error = nullptr;
    GTlsCertificate* certificate =
        g_tls_certificate_new_from_pem(context_.tls.extra_leaf_pem.c_str(), -1, &error);
    if (!certificate) {
      std::string message = error->message;
      g_error_free(error);
      g_object_unref(web_context);
      return make_error("The trusted certificate is invalid: " + message);
    }
    for (const std::string& host : context_.tls.hosts)
      webkit_web_context_allow_tls_certificate_for_host(web_context, certificate, host.c_str());
    g_object_unref(certificate);
  }
  return web_context;
}

// The bridge: this launch's key, the script injected into the page's top frame and the
// message handler that answers it.
Result<WebKitUserContentManager*> GtkApp::create_bridge_content(const WindowConfig& config) {
  auto key = new_bridge_key();
  if (!key) return Error{key.error()};
  bridge_key_ = std::move(*key);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string allowed_pattern = uri_origin(config.url) + "/*";
  const char* allow_list[] = {allowed_pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(
      bridge_script(bridge_key_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-with-reply-received::vlm",
                   G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "vlm", nullptr);
  return content;
}

// The web view over `web_context` and `content` (both handed over): its settings and the
// signals the app answers.
void GtkApp::create_web_view(WebKitWebContext* web_context, WebKitUserContentManager* content) {
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                           "user-content-manager", content, "website-policies",
                                           policies, "is-controlled-by-automation",
                                           context_.web_view.automation, nullptr));
  g_object_unref(policies);
  g_object_unref(content);
  g_object_unref(web_context);
  // Without a GPU (software GL) compositing costs more than it saves: draw in software.
  WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Lets the page ask for fewer frames for its slow text marquees (`Animation.frameRate`): in
  // software rendering each frame of a CSS animation costs a style pass, a layout and a paint.
  enable_web_feature(settings, "WebAnimationsCustomFrameRate");
  // The window's size and place are the page's and the listener's: no full screen.
  webkit_settings_set_enable_fullscreen(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, context_.web_view.developer_tools);
  // For whoever debugs the page inside the real host: VLM_PAGE_CONSOLE=1 copies the page's
  // console to standard output.
  if (const char* console = g_getenv("VLM_PAGE_CONSOLE"); console && g_strcmp0(console, "0") != 0)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(web_view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(web_view_, "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(web_view_, "context-menu", G_CALLBACK(on_context_menu), this);
  // Returning TRUE keeps the window as it is (media elements ask for it too).
  g_signal_connect(web_view_, "enter-fullscreen",
                   G_CALLBACK(+[](WebKitWebView*, gpointer) -> gboolean { return TRUE; }), nullptr);
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   this);
}

// The top-level window around the web view, with its size, look, hide guard and Ctrl+Q.
GtkWidget* GtkApp::create_window(const WindowConfig& config) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
  gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
  gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
  if (config.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  if (config.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
      gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(web_view_, &clear);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view_));
  window_ = std::make_unique<GtkShellWindow>(config.label, GTK_WINDOW(window));
  window_->set_min_size({config.min_width, config.min_height});
  window_->set_skip_taskbar(!policy_regular_);
  window_->on_moved([this](int x, int y) { emit("shell:window-moved", {{"x", x}, {"y", y}}); });
  // A hidden window comes back only through the menu bar item: while that item cannot be
  // seen, the window is not hidden.
  // The first refusal is also said on standard error: the page may not show it anywhere.
  window_->set_hide_guard([this]() -> Status {
    if (menus_ && !gtk::tray_items_reachable(*menus_)) {
      static constexpr char kept_open[] =
          "The window stays open: the menu bar item is not shown, and it is the only way back "
          "to a hidden window.";
      if (!said_item_not_shown_) {
        said_item_not_shown_ = true;
        std::fprintf(stderr, "%s\n", kept_open);
      }
      return make_error(kept_open);
    }
    return {};
  });

  // Ctrl+Q quits from the window, as the standard application menu's Quit would.
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_accel_group_connect(
      accelerators, GDK_KEY_q, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE,
      g_cclosure_new(
          G_CALLBACK(+[](GtkAccelGroup*, GObject*, guint, GdkModifierType,
                         gpointer self) -> gboolean { static_cast<GtkApp*>(self)->exit(0); }),
          this, nullptr));
  gtk_window_add_accel_group(GTK_WINDOW(window), accelerators);
  g_object_unref(accelerators);

  // With no window left, the application ends.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }),
                   nullptr);
  return window;
}

}  // namespace vlm::shell::gtk
