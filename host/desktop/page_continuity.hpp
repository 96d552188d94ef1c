#pragma once
// Carries the listener's playback over a reload of the page after its web process ended:
// the tray and media controls stop claiming sound the moment the process is gone, and the
// reloaded page gets the volume it had and starts playing again if it was playing.
#include <functional>
#include <optional>

#include "menubar/menu_bar_snapshot.hpp"
#include "shell/app.hpp"

namespace vlm::desktop {

class PageContinuity {
 public:
  // `show` puts a report on the tray menu and the media controls, as a page report would.
  PageContinuity(shell::App& app, std::function<void(const menubar::MenuBarSnapshot&)> show)
      : app_(app), show_(std::move(show)) {}

  // Every report the page sends to the menu bar. The first one after a loss comes from the
  // reloaded page once it listens to events, so that is when it is told what to restore.
  void on_report(const menubar::MenuBarSnapshot& report);

  // The page's web process has ended: nothing plays any more until the page is back.
  void on_page_lost();

 private:
  shell::App& app_;
  std::function<void(const menubar::MenuBarSnapshot&)> show_;
  std::optional<menubar::MenuBarSnapshot> last_;
  std::optional<menubar::MenuBarSnapshot> before_loss_;
};

}  // namespace vlm::desktop
