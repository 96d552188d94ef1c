#pragma once
// The application handle handed to commands and menu handlers. Nothing outside host/shell
// sees GTK or WebKit: this interface is the one seam to the platform.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "shell/menu.hpp"
#include "shell/window.hpp"

namespace vlm::shell {

enum class ActivationPolicy { Regular, Accessory };

class App {
 public:
  virtual ~App() = default;

  // nullptr when no window has that label.
  virtual Window* get_window(std::string_view label) = 0;
  // Broadcasts a host-to-page event to every window; called on the main thread.
  virtual Status emit(std::string_view event, const nlohmann::json& payload) = 0;
  // Ends the process at once with this status.
  [[noreturn]] virtual void exit(int status) = 0;
  // Regular: the main window shows in the taskbar and pager; Accessory: it does not.
  virtual Status set_activation_policy(ActivationPolicy policy) = 0;
  virtual MenuFactory& menus() = 0;
  // Runs `task` on the main loop; safe to call from any thread.
  virtual void run_on_main(std::function<void()> task) = 0;
};

}  // namespace vlm::shell
