#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/app.hpp"
#include "shell/app_context.hpp"
#include "shell/assets/asset_store.hpp"
#include "shell/bridge_router.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/new_window_gate.hpp"
#include "shell/page_restarts.hpp"

namespace vlm::shell::gtk {

// The application handle of the GTK backend: one main window with its web view.
class GtkApp final : public App {
 public:
  GtkApp(const AppContext& context, std::unique_ptr<MenuFactory> menus);
  ~GtkApp() override;

  Window* get_window(std::string_view label) override;
  Status emit(std::string_view event, const nlohmann::json& payload) override;
  [[noreturn]] void exit(int status) override;
  Status set_activation_policy(ActivationPolicy policy) override;
  MenuFactory& menus() override { return *menus_; }
  void run_on_main(std::function<void()> task) override;

  // What must happen before the process ends, whichever way it ends; runs once.
  void set_before_exit(std::function<void()> steps) { before_exit_ = std::move(steps); }
  void run_before_exit();
  // Told each time the page's web process ends, before the page is loaded again.
  void set_page_lost(std::function<void()> handler) { page_lost_ = std::move(handler); }

  // Creates the main window and loads the page; fails with the shell's text.
  Status create_main_window(BridgeRouter* router);
  GtkShellWindow* main_window() { return window_.get(); }

 private:
  void start_media_framework_once();
  static void serve_asset(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  // The steps of create_main_window.
  Result<WebKitWebContext*> create_web_context();
  Result<WebKitUserContentManager*> create_bridge_content(const WindowConfig& config);
  void create_web_view(WebKitWebContext* web_context, WebKitUserContentManager* content);
  GtkWidget* create_window(const WindowConfig& config);
  void show_page_failure();
  bool is_app_uri(std::string_view uri) const;
  void open_new_window(const std::string& uri);

  const AppContext& context_;
  AssetStore assets_;
  std::unique_ptr<MenuFactory> menus_;
  NewWindowGate new_window_gate_;
  std::unique_ptr<GtkShellWindow> window_;
  WebKitWebView* web_view_ = nullptr;
  BridgeRouter* router_ = nullptr;
  std::string bridge_key_;  // this launch's, known only to the top frame's bridge script
  bool policy_regular_ = true;
  bool said_item_not_shown_ = false;
  bool media_framework_asked_ = false;  // of the current web process, by its extension
  std::function<void()> before_exit_;
  std::function<void()> page_lost_;
  // Three reloads a minute: a page that dies faster than that gets a plain error instead.
  PageRestarts page_restarts_{3, std::chrono::seconds(60)};
};

}  // namespace vlm::shell::gtk
