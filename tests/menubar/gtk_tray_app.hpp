#pragma once
// A recording application whose menus are the real GTK menu factory.
#include <memory>
#include <optional>

#include "fakes/fake_shell.hpp"
#include "shell/gtk/gtk_menu.hpp"

namespace vlm::menubar::testing {

class GtkTrayApp : public fakes::FakeApp {
 public:
  explicit GtkTrayApp(std::string icon_dir)
      : gtk_menus(shell::gtk::make_gtk_menu_factory(std::move(icon_dir))) {}
  shell::MenuFactory& menus() override { return *gtk_menus; }
  // The exception cannot pass through GTK's signal emission (the factory stops it there), so
  // the status is also kept here.
  [[noreturn]] void exit(int status) override {
    exit_status = status;
    throw fakes::FakeExit{status};
  }

  std::unique_ptr<shell::MenuFactory> gtk_menus;
  std::optional<int> exit_status;
};

}  // namespace vlm::menubar::testing
