#pragma once
// The menu bar items of the GTK menu factory: one app indicator per tray over its GtkMenu,
// watched in its first seconds and made anew when it cannot reach the tray host, and the
// question whether the host has taken every item. Includes GTK: host/shell only.
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "shell/gtk/gtk_menu_entries.hpp"

namespace vlm::shell::gtk {

struct Tray {
  AppIndicator* indicator = nullptr;
  std::shared_ptr<GtkMenuHandle> menu;
  std::string tooltip;
  guint connection_check = 0;  // the timer that watches the indicator's first seconds
  int seconds_watched = 0;
  int renewals = 0;
};

class TrayIndicators {
 public:
  // The icon of tray X is the file "<icon_dir>/X.png".
  explicit TrayIndicators(std::string icon_dir) : icon_dir_(std::move(icon_dir)) {}
  ~TrayIndicators();
  TrayIndicators(const TrayIndicators&) = delete;
  TrayIndicators& operator=(const TrayIndicators&) = delete;

  bool contains(const std::string& id) const { return trays_.count(id) != 0; }
  // Fails unless `png` decodes with transparency and the icon file of tray `id` exists: the
  // indicator can only take an icon by file.
  Status check_icon(const std::string& id, const std::vector<unsigned char>& png) const;
  // Shows `menu` as tray `id` and watches its first seconds.
  void add(const std::string& id, std::shared_ptr<GtkMenuHandle> menu, std::string tooltip);
  // Makes the indicator of tray `id` anew with the same menu, as if it had just been created;
  // false when there is no such tray.
  bool renew(const std::string& id);
  const Tray* find(const std::string& id) const {
    auto found = trays_.find(id);
    return found == trays_.end() ? nullptr : &found->second;
  }
  // False when a tray host runs but has not taken all of our items: an item it refused, or
  // has not answered yet, is nowhere to be seen. The indicator's "connected" cannot tell: it
  // only says that the host exists. Without a tray host the indicator shows a status icon
  // instead, which cannot be checked from here.
  bool reachable() const;

 private:
  // An indicator that lost the race described in add() never reaches the tray host, however
  // long it waits: its proxy to the host was never made. It is told apart by being
  // unconnected while the host runs; such an indicator is made anew (at most three times).
  static constexpr int kConnectionGraceSeconds = 3;
  static constexpr int kConnectionWatchSeconds = 15;
  static constexpr int kMaxRenewals = 3;

  struct ConnectionCheck {
    TrayIndicators* owner;
    std::string id;
  };

  void watch_connection(const std::string& id);
  static gboolean check_connection(gpointer data);

  std::string icon_dir_;
  GDBusConnection* session_bus_ = nullptr;
  std::map<std::string, Tray> trays_;
};

}  // namespace vlm::shell::gtk
