/*
 * Gathers the build's constants into the one AppContext the shell is started from.
 * build_app_context fills it section by section and calls main_window_permissions for the list of
 * operations open to the page. The dev_server switch decides both where the page is loaded from
 * and whether developer tools are on.
 */
#include "config/app_context.hpp"

#include "config/build_config.hpp"
#include "config/external_links.hpp"
#include "config/webview_trust.hpp"

namespace vlm::config {

// Each permission is stored as facility|operation, for example window|set_position. The prefix
// keeps equal operation names apart: register_listener is granted separately for app and for
// notification. An operation not listed here is not in the set, so a new page call needs its entry
// added.
shell::PermissionSet main_window_permissions() {
  // std::less<> allows lookups by string_view without building a std::string.
  std::set<std::string, std::less<>> allowed;
  auto allow = [&](std::string_view facility, std::initializer_list<std::string_view> operations) {
    for (std::string_view operation : operations)
      allowed.insert(std::string(facility) + "|" + std::string(operation));
  };
  allow("app", {"name", "version", "identifier", "bundle_type", "shell_version",
                "supports_multiple_windows", "register_listener", "remove_listener"});
  allow("event", {"emit", "emit_to", "listen", "unlisten"});
  allow("image", {"new", "rgba", "size", "from_bytes", "from_path"});
  allow("menu", {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get",
                 "popup", "create_default", "text", "set_text", "is_enabled", "set_enabled",
                 "set_accelerator", "is_checked", "set_checked", "set_icon"});
  allow("tray", {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip",
                 "set_title", "set_visible", "set_temp_dir_path", "set_icon_as_template",
                 "set_show_menu_on_left_click"});
  allow("path", {"resolve", "join", "normalize", "dirname", "basename", "extname", "is_absolute",
                 "resolve_directory"});
  allow("resources", {"close"});
  allow("webview",
        {"webview_position", "webview_size", "get_all_webviews", "internal_toggle_devtools"});
  allow("window", {"outer_position",  "inner_position",  "inner_size",         "outer_size",
                   "is_maximized",    "is_minimized",    "is_fullscreen",      "is_focused",
                   "is_decorated",    "is_resizable",    "is_maximizable",     "is_minimizable",
                   "is_closable",     "is_visible",      "is_enabled",         "title",
                   "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors",
                   "cursor_position", "theme",           "scale_factor",       "toggle_maximize",
                   "start_dragging",  "set_position"});
  allow("notification",
        {"is_permission_granted", "request_permission", "permission_state", "notify", "get_pending",
         "get_active", "cancel", "remove_active", "register_action_types", "create_channel",
         "delete_channel", "list_channels", "register_listener", "remove_listener"});
  allow("updater", {"check", "download", "install", "download_and_install"});
  allow("process", {"restart"});
  return shell::PermissionSet(std::move(allowed));
}

shell::AppContext build_app_context() {
  shell::AppContext context;
  context.identity = {std::string(product_name), std::string(version), std::string(identifier)};

  shell::WindowConfig& window = context.main_window;
  // This label is the window name that the permissions are described for, so the two belong
  // together.
  window.label = "main";
  window.title = std::string(product_name);
  window.width = 720;
  window.height = 496;
  window.min_width = 360;
  window.min_height = 142;
  // A development build loads the page from its server; otherwise it comes from the app's own vlm
  // scheme.
  window.url = dev_server ? std::string(dev_server_url) : "vlm://app/index.html";

  context.assets = shell::embedded_assets();
  context.main_window_permissions = main_window_permissions();
  // The path is appended directly, so website_origin must not end in a slash or the address would
  // contain two. Version and identifier are the same constants as in the identity above.
  context.updater = {std::string(website_origin) + "/vlm-player/update.json",
                     std::string(update_public_key), std::string(version), std::string(identifier)};
  // The certificate and the hosts it is trusted for travel as a pair, both from webview_trust.hpp.
  context.tls = {std::string(webview_trusted_leaf_pem()), webview_trusted_hosts()};
  context.web_view.sandbox = web_sandbox;
  context.web_view.developer_tools = dev_server;
  // Copies the list from external_links.hpp, so a link added to that array reaches the web view
  // without a change here.
  for (std::string_view address : new_window_addresses)
    context.web_view.new_window_addresses.emplace_back(address);
  return context;
}

}  // namespace vlm::config
