#pragma once
// Menus and the menu bar (tray) item, as the host builds them. Handles are shared: changing
// an entry through its handle changes the menu that is shown.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vlm::shell {

class MenuEntry {
 public:
  virtual ~MenuEntry() = default;
  virtual const std::string& id() const = 0;
};

class MenuItem : public MenuEntry {
 public:
  virtual Status set_text(const std::string& text) = 0;
  virtual Result<std::string> text() const = 0;
  virtual Result<bool> is_enabled() const = 0;
};

class CheckMenuItem : public MenuItem {
 public:
  virtual Status set_checked(bool checked) = 0;
  virtual Result<bool> is_checked() const = 0;
};

using MenuEntryPtr = std::shared_ptr<MenuEntry>;
using MenuItemPtr = std::shared_ptr<MenuItem>;
using CheckMenuItemPtr = std::shared_ptr<CheckMenuItem>;

class Menu {
 public:
  virtual ~Menu() = default;
};
using MenuPtr = std::shared_ptr<Menu>;

// Called on the main thread with the id of the chosen entry.
using MenuEventHandler = std::function<void(const std::string& id)>;

struct TrayIconSpec {
  std::string id;
  std::string tooltip;
  std::vector<unsigned char> icon_png;
  bool icon_is_template = false;
  MenuPtr menu;
  bool menu_on_left_click = true;
  MenuEventHandler on_menu_event;
};

// "CmdOrCtrl+Space" style accelerators; empty for none.
class MenuFactory {
 public:
  virtual ~MenuFactory() = default;
  virtual Result<MenuItemPtr> create_item(const std::string& id, const std::string& text,
                                          bool enabled, const std::string& accelerator) = 0;
  virtual Result<CheckMenuItemPtr> create_check_item(const std::string& id, const std::string& text,
                                                     bool enabled, bool checked) = 0;
  virtual Result<MenuEntryPtr> create_submenu(const std::string& id, const std::string& text,
                                              bool enabled,
                                              const std::vector<MenuEntryPtr>& entries) = 0;
  virtual Result<MenuEntryPtr> create_separator() = 0;
  virtual Result<MenuPtr> create_menu(const std::vector<MenuEntryPtr>& entries) = 0;
  // The shell keeps the item registered under its id for the life of the process.
  virtual Status create_tray_icon(TrayIconSpec spec) = 0;
};

}  // namespace vlm::shell
