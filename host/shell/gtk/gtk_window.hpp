#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/window.hpp"

namespace vlm::shell::gtk {

// A GtkWindow behind the shell's Window interface. Requests on a destroyed window fail.
class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(std::string label, GtkWindow* window);
  ~GtkShellWindow() override;

  const std::string& label() const override { return label_; }
  Result<bool> is_maximized() override;
  Result<bool> is_visible() override;
  Status maximize() override;
  Status unmaximize() override;
  Status minimize() override;
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status center() override;
  Status set_size(LogicalSize size) override;
  Status set_min_size(LogicalSize size) override;
  Status start_dragging() override;
  Status set_icon_png(const unsigned char* data, std::size_t size) override;

  // Physical pixels, as the page sees positions.
  Status set_physical_position(int x, int y);
  Result<std::pair<int, int>> physical_position();
  int scale_factor() const;
  void set_skip_taskbar(bool skip);
  // The lowest mouse button (1 to 5) held down in a GDK modifier state; 0 when none is.
  static int held_button(unsigned int modifier_state);

  GtkWindow* native() const { return window_; }
  // Asked before each hide; an error keeps the window shown and is hide()'s answer.
  void set_hide_guard(std::function<Status()> guard) { hide_guard_ = std::move(guard); }
  // Called with the new physical position whenever the window moves.
  void on_moved(std::function<void(int, int)> handler) { moved_ = std::move(handler); }

 private:
  static void handle_destroy(GtkWidget*, gpointer self);
  static gboolean handle_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  Status gone() const;

  std::string label_;
  GtkWindow* window_;
  std::optional<LogicalSize> requested_size_;
  std::optional<std::pair<int, int>> last_position_;
  std::function<void(int, int)> moved_;
  std::function<Status()> hide_guard_;
};

}  // namespace vlm::shell::gtk
