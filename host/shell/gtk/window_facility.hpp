#pragma once
#include "shell/facility.hpp"
#include "shell/gtk/gtk_window.hpp"

namespace vlm::shell::gtk {

// The page's own window operations: dragging, placing and reading the main window.
class WindowFacility final : public Facility {
 public:
  explicit WindowFacility(GtkShellWindow*& window) : window_(window) {}
  std::string_view name() const override { return "window"; }
  bool handle(App& app, std::string_view operation, const nlohmann::json& args,
              CommandReply& reply) override;

 private:
  GtkShellWindow*& window_;
};

}  // namespace vlm::shell::gtk
