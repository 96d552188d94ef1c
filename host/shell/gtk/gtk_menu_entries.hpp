#pragma once
// The GTK widgets behind the shell's menu entries: labelled items, check items whose mark
// belongs to the program, plain entries and menus, and the dispatch of a click to the handler
// of the menu the entry hangs in. Includes GTK: host/shell only.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/menu.hpp"

namespace vlm::shell::gtk {

// Object data: the id an entry widget was created with, and the MenuEventHandler of a tray's
// top menu.
inline constexpr const char* kEntryIdKey = "vlm-entry-id";
inline constexpr const char* kHandlerKey = "vlm-menu-handler";

// Connected to the "activate" signal of every entry: runs the handler of the entry's top menu
// with the entry's id.
void on_entry_activate(GtkMenuItem* item, gpointer);

// Sets a check item's mark without that counting as a click.
void set_check_silently(GtkCheckMenuItem* item, bool checked);

// Holds a reference on the widget for as long as a handle exists.
class WidgetRef {
 public:
  explicit WidgetRef(GtkWidget* widget) : widget_(GTK_WIDGET(g_object_ref_sink(widget))) {}
  ~WidgetRef() { g_object_unref(widget_); }
  WidgetRef(const WidgetRef&) = delete;
  WidgetRef& operator=(const WidgetRef&) = delete;
  GtkWidget* get() const { return widget_; }

 private:
  GtkWidget* widget_;
};

// Every entry the factory hands out can give its widget back when a menu is assembled.
class GtkEntryAccess {
 public:
  virtual ~GtkEntryAccess() = default;
  virtual GtkWidget* widget() const = 0;
};

// The widget of an entry made by the GTK factory; nullptr for any other entry.
GtkWidget* widget_of(const MenuEntryPtr& entry);

template <class Base>
class GtkLabelledEntry : public Base, public GtkEntryAccess {
 public:
  GtkLabelledEntry(std::string id, GtkWidget* widget) : id_(std::move(id)), ref_(widget) {
    g_object_set_data_full(G_OBJECT(ref_.get()), kEntryIdKey, g_strdup(id_.c_str()), g_free);
  }
  const std::string& id() const override { return id_; }
  GtkWidget* widget() const override { return ref_.get(); }

  Status set_text(const std::string& text) override {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
      return Error{"Menu text is not valid UTF-8."};
    }
    gtk_menu_item_set_label(GTK_MENU_ITEM(ref_.get()), text.c_str());
    return Status::success();
  }
  Result<std::string> text() const override {
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(ref_.get()));
    return std::string(label ? label : "");
  }
  Result<bool> is_enabled() const override {
    return static_cast<bool>(gtk_widget_get_sensitive(ref_.get()));
  }

 private:
  std::string id_;
  WidgetRef ref_;
};

using GtkItem = GtkLabelledEntry<MenuItem>;

class GtkCheckItem : public GtkLabelledEntry<CheckMenuItem> {
 public:
  using GtkLabelledEntry::GtkLabelledEntry;
  Status set_checked(bool checked) override {
    set_check_silently(GTK_CHECK_MENU_ITEM(widget()), checked);
    return Status::success();
  }
  Result<bool> is_checked() const override {
    return static_cast<bool>(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget())));
  }
};

class GtkPlainEntry : public MenuEntry, public GtkEntryAccess {
 public:
  GtkPlainEntry(std::string id, GtkWidget* widget) : id_(std::move(id)), ref_(widget) {
    g_object_set_data_full(G_OBJECT(ref_.get()), kEntryIdKey, g_strdup(id_.c_str()), g_free);
  }
  const std::string& id() const override { return id_; }
  GtkWidget* widget() const override { return ref_.get(); }

 private:
  std::string id_;
  WidgetRef ref_;
};

class GtkMenuHandle : public Menu {
 public:
  explicit GtkMenuHandle(GtkWidget* menu) : ref_(menu) {}
  GtkWidget* widget() const { return ref_.get(); }

 private:
  WidgetRef ref_;
};

// Appends every entry to `menu`, or none: each must be a GTK entry that belongs to no menu yet.
Status append_all(GtkWidget* menu, const std::vector<MenuEntryPtr>& entries);

}  // namespace vlm::shell::gtk
