#pragma once
// Assembles the desktop shell and runs it. The platform backend implements run().
#include <functional>
#include <memory>
#include <vector>

#include "shell/app.hpp"
#include "shell/app_context.hpp"
#include "shell/command_handler.hpp"
#include "shell/facility.hpp"

namespace vlm::shell {

using SetupStep = std::function<Status(App&)>;

class ShellBuilder {
 public:
  ShellBuilder& install(std::unique_ptr<Facility> facility) {
    facilities_.push_back(std::move(facility));
    return *this;
  }
  ShellBuilder& invoke_handler(CommandHandler* handler) {
    handler_ = handler;
    return *this;
  }
  // The handler may be created once the application exists (it needs the App handle).
  ShellBuilder& invoke_handler_factory(std::function<CommandHandler*(App&)> factory) {
    handler_factory_ = std::move(factory);
    return *this;
  }
  ShellBuilder& setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
  }
  // Runs on the main thread before the process ends by any path (App::exit, Ctrl+Q, the end
  // of the event loop), before the application handle is gone; in the order added.
  ShellBuilder& before_exit(std::function<void()> step) {
    before_exit_.push_back(std::move(step));
    return *this;
  }

  // Runs on the main thread each time the page's web process ends (crash, killed, out of
  // memory), before the page is loaded again or given up on.
  ShellBuilder& on_page_lost(std::function<void()> step) {
    page_lost_ = std::move(step);
    return *this;
  }

  // Runs the native event loop until the application exits; returns the exit status.
  // Fatal failures print their message and end the process.
  int run(AppContext context);

 private:
  std::vector<std::unique_ptr<Facility>> facilities_;
  CommandHandler* handler_ = nullptr;
  std::function<CommandHandler*(App&)> handler_factory_;
  SetupStep setup_;
  std::vector<std::function<void()>> before_exit_;
  std::function<void()> page_lost_;
};

}  // namespace vlm::shell
