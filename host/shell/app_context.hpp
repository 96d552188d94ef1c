#pragma once
#include <span>
#include <string>
#include <vector>

#include "shell/assets/asset_table.hpp"
#include "shell/permissions.hpp"

namespace vlm::shell {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct WindowConfig {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool resizable = true;
  bool decorations = false;
  bool transparent = true;
  bool centered = true;
  bool visible = true;
  bool focused = true;
  // "vlm://app/index.html", or the development server's address.
  std::string url;
};

struct UpdaterSettings {
  std::string endpoint;
  std::string public_key;  // the whole minisign public key file, base64; empty: no updates
  std::string current_version;
  std::string identifier;  // an update must be a build of the same program
};

struct TlsTrust {
  std::string extra_leaf_pem;  // trusted by the web view for the hosts below
  std::vector<std::string> hosts;
};

// What the page's web view may do beyond showing the page.
struct WebViewPolicy {
  bool sandbox = true;           // the web process runs in WebKit's bubblewrap sandbox
  bool developer_tools = false;  // the inspector, for development builds
  // The addresses a request for a new window may open in the listener's browser, compared
  // byte for byte; every other one is refused.
  std::vector<std::string> new_window_addresses;
  // A WebDriver may drive the page; only the host's test build turns this on.
  bool automation = false;
};

// Everything the shell needs at start, made once and read-only afterwards.
struct AppContext {
  Identity identity;
  WindowConfig main_window;
  std::span<const EmbeddedAsset> assets;
  PermissionSet main_window_permissions;
  UpdaterSettings updater;
  TlsTrust tls;
  WebViewPolicy web_view;
};

}  // namespace vlm::shell
