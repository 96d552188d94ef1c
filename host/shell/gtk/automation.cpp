// Automation sessions on the player's own view: WebKit asks for a view when a WebDriver
// session opens a browsing context, and it gets the window's view instead of a new one.
#include "shell/gtk/automation.hpp"

#include <cstdio>
#include <string>

namespace vlm::shell::gtk {

namespace {

struct AutomationTarget {
  std::string name;
  std::string version;
  WebKitWebView** view;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return *static_cast<AutomationTarget*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* target = static_cast<AutomationTarget*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, target->name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  if (std::sscanf(target->version.c_str(), "%u.%u.%u", &major, &minor, &micro) >= 1)
    webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), target);
}

}  // namespace

void allow_automation(WebKitWebContext* context, const Identity& identity, WebKitWebView** view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  auto* target = new AutomationTarget{identity.product_name, identity.version, view};
  g_object_set_data_full(
      G_OBJECT(context), "vlm-automation-target", target,
      +[](gpointer data) { delete static_cast<AutomationTarget*>(data); });
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), target);
}

}  // namespace vlm::shell::gtk
