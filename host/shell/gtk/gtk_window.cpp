/*
 * Wraps one GtkWindow and turns the shell's window operations into GTK calls. The "destroy" signal
 * clears the shared window pointer, and the operations test it before touching GTK, so a call
 * after the window has closed gets an error or does nothing. Positions go in and out in physical
 * pixels and are converted with the scale factor, while sizes stay in GTK's logical units. A size
 * asked for earlier is remembered and used when centring, and configure events feed the move
 * callback.
 */
#include "shell/gtk/gtk_window.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace vlm::shell::gtk {

GtkShellWindow::GtkShellWindow(std::string label, GtkWindow* window)
    : label_(std::move(label)), window_(window) {
  // Both handlers receive the raw `this`, so the object must stay at its address while they are
  // connected.
  g_signal_connect(window_, "destroy", G_CALLBACK(handle_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(handle_configure), this);
}

// The window may outlive this object, so its handlers must go first or a later signal would reach
// freed memory. The window itself is not destroyed here.
GtkShellWindow::~GtkShellWindow() {
  if (window_) g_signal_handlers_disconnect_by_data(window_, this);
}

void GtkShellWindow::handle_destroy(GtkWidget*, gpointer self) {
  static_cast<GtkShellWindow*>(self)->window_ = nullptr;
}

gboolean GtkShellWindow::handle_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<GtkShellWindow*>(self);
  const int scale = window->scale_factor();
  // The event is in logical units: at scale 2, (100, 50) becomes (200, 100).
  const std::pair<int, int> position{event->x * scale, event->y * scale};
  // Resizes also raise configure events, so an unchanged position is dropped. The first position
  // is only stored as the baseline and reported to nobody.
  if (window->last_position_ != position) {
    const bool first = !window->last_position_.has_value();
    window->last_position_ = position;
    if (!first && window->moved_) window->moved_(position.first, position.second);
  }
  // FALSE lets GTK go on with its own handling of the event.
  return FALSE;
}

Status GtkShellWindow::gone() const { return make_error("The window no longer exists."); }

Result<bool> GtkShellWindow::is_maximized() {
  if (!window_) return make_error("The window no longer exists.");
  return static_cast<bool>(gtk_window_is_maximized(window_));
}

Result<bool> GtkShellWindow::is_visible() {
  if (!window_) return make_error("The window no longer exists.");
  return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window_)));
}

Status GtkShellWindow::maximize() {
  if (!window_) return gone();
  gtk_window_maximize(window_);
  return {};
}

Status GtkShellWindow::unmaximize() {
  if (!window_) return gone();
  gtk_window_unmaximize(window_);
  return {};
}

Status GtkShellWindow::minimize() {
  if (!window_) return gone();
  gtk_window_iconify(window_);
  return {};
}

Status GtkShellWindow::show() {
  if (!window_) return gone();
  gtk_widget_show(GTK_WIDGET(window_));
  return {};
}

Status GtkShellWindow::hide() {
  if (!window_) return gone();
  // A guard that refuses leaves the window shown, and its error goes back to the caller.
  if (hide_guard_) {
    if (Status allowed = hide_guard_(); !allowed) return allowed;
  }
  gtk_widget_hide(GTK_WIDGET(window_));
  return {};
}

// Presenting also shows a hidden window and restores a minimised one.
Status GtkShellWindow::set_focus() {
  if (!window_) return gone();
  gtk_window_present(window_);
  return {};
}

Status GtkShellWindow::center() {
  if (!window_) return gone();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  // An unrealised window has no GdkWindow yet, so the primary monitor stands in; a display may
  // name no primary, hence the fallback to monitor 0.
  GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native)
                               : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return make_error("No monitor is available to centre the window on.");
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  // A resize takes effect later, so GTK may still report the old size right after set_size; the
  // requested one wins. With a work area at x 0, 1920 wide, and a width of 800, x becomes 560.
  if (requested_size_) {
    width = requested_size_->width;
    height = requested_size_->height;
  }
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return {};
}

Status GtkShellWindow::set_size(LogicalSize size) {
  if (!window_) return gone();
  // Rejected before it is stored, so center() never works with an empty size.
  if (size.width <= 0 || size.height <= 0) return make_error("Window size must be positive.");
  requested_size_ = size;
  gtk_window_resize(window_, size.width, size.height);
  return {};
}

Status GtkShellWindow::set_min_size(LogicalSize size) {
  if (!window_) return gone();
  GdkGeometry hints{};
  hints.min_width = size.width;
  hints.min_height = size.height;
  // Only the minimum is flagged, so GTK ignores the other, zeroed fields of the hints.
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  return {};
}

Status GtkShellWindow::start_dragging() {
  if (!window_) return gone();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return make_error("No pointer device is available to drag the window.");
  // A press inside the web view leaves no current GDK event: the pointer's own state says
  // where it is and which button is down. A move started with no button held (the page's
  // press and release can both be over before this runs) would leave the window glued to the
  // pointer until the next click.
  GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(GTK_WIDGET(window_)));
  int x = 0, y = 0;
  GdkModifierType state = GdkModifierType(0);
  // Read relative to the root window, because the move drag expects root coordinates.
  gdk_window_get_device_position(root, pointer, &x, &y, &state);
  const int button = held_button(state);
  if (button == 0) return make_error("No mouse button is held down to drag the window.");
  gtk_window_begin_move_drag(window_, button, x, y, GDK_CURRENT_TIME);
  return {};
}

// Returns the lowest-numbered button held, or 0 for none: with buttons 1 and 3 down the result is
// 1.
int GtkShellWindow::held_button(unsigned int modifier_state) {
  constexpr std::pair<unsigned int, int> buttons[] = {{GDK_BUTTON1_MASK, 1},
                                                      {GDK_BUTTON2_MASK, 2},
                                                      {GDK_BUTTON3_MASK, 3},
                                                      {GDK_BUTTON4_MASK, 4},
                                                      {GDK_BUTTON5_MASK, 5}};
  for (const auto& [mask, number] : buttons) {
    if (modifier_state & mask) return number;
  }
  return 0;
}

Status GtkShellWindow::set_icon_png(const unsigned char* data, std::size_t size) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  // Closing completes the decoding, so truncated data may only be reported there.
  if (!gdk_pixbuf_loader_write(loader, data, size, &error) ||
      !gdk_pixbuf_loader_close(loader, &error)) {
    std::string message = error ? error->message : "the image could not be decoded";
    g_clear_error(&error);
    g_object_unref(loader);
    return make_error(message);
  }
  // The loader owns the pixbuf, so it must be handed to the window before the loader is released.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (window_ && pixbuf) gtk_window_set_icon(window_, pixbuf);
  g_object_unref(loader);
  return {};
}

Status GtkShellWindow::set_physical_position(int x, int y) {
  if (!window_) return gone();
  const int scale = scale_factor();
  // Integer division drops the remainder: at scale 2, x 101 moves to logical 50, which reads back
  // as 100.
  gtk_window_move(window_, x / scale, y / scale);
  return {};
}

Result<std::pair<int, int>> GtkShellWindow::physical_position() {
  if (!window_) return make_error("The window no longer exists.");
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  const int scale = scale_factor();
  return std::pair<int, int>{x * scale, y * scale};
}

// Falls back to 1 without a window, so callers can always divide by it.
int GtkShellWindow::scale_factor() const {
  return window_ ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1;
}

void GtkShellWindow::set_skip_taskbar(bool skip) {
  if (!window_) return;
  gtk_window_set_skip_taskbar_hint(window_, skip);
  gtk_window_set_skip_pager_hint(window_, skip);
}

}  // namespace vlm::shell::gtk
