// The GTK backend of ShellBuilder::run: the native loop, the main window and the setup step.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shell/gtk/gtk_app.hpp"
#include "shell/gtk/gtk_menu.hpp"
#include "shell/gtk/window_facility.hpp"
#include "shell/shell_builder.hpp"

namespace vlm::shell {

namespace {

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

std::string icon_folder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (exe.parent_path().parent_path() / "share" / "radio-velmora-player" / "icons").string();
}

}  // namespace

int ShellBuilder::run(AppContext context) {
  if (!gtk_init_check(nullptr, nullptr))
    fatal("error while running Radio Velmora player: cannot open the display");
  g_set_prgname(context.identity.identifier.c_str());
  g_set_application_name(context.identity.product_name.c_str());

  gtk::GtkApp app(context, gtk::make_gtk_menu_factory(icon_folder()));
  app.set_before_exit([steps = before_exit_] {
    for (const auto& step : steps) step();
  });
  app.set_page_lost(page_lost_);
  gtk::GtkShellWindow* main_window = nullptr;
  auto window_facility = std::make_unique<gtk::WindowFacility>(main_window);

  std::vector<Facility*> facilities{window_facility.get()};
  for (auto& facility : facilities_) {
    facility->start(context);
    facilities.push_back(facility.get());
  }
  CommandHandler* handler =
      handler_ ? handler_ : (handler_factory_ ? handler_factory_(app) : nullptr);
  BridgeRouter router(app, context.main_window_permissions, facilities, handler);

  struct Start {
    gtk::GtkApp& app;
    gtk::GtkShellWindow*& main_window;
    BridgeRouter& router;
    SetupStep& setup;
  } start{app, main_window, router, setup_};

  // Once the loop runs: the main window with its page, then the setup step. Page commands
  // are dispatched by this same loop, so none can run before setup has finished.
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto& start = *static_cast<Start*>(data);
        if (Status created = start.app.create_main_window(&start.router); !created)
          fatal("Failed to setup app: " + created.error());
        start.main_window = start.app.main_window();
        if (start.setup) {
          if (Status done = start.setup(start.app); !done)
            fatal("Failed to setup app: " + done.error());
        }
        // The tray menu's key equivalents also work in the focused player window.
        gtk::bind_menu_accelerators(start.app.menus(), start.main_window->native());
        return G_SOURCE_REMOVE;
      },
      &start);

  gtk_main();
  // The loop ended (no window left): the same steps as any other exit, while `app` still
  // exists for whatever they may still hand to it.
  app.run_before_exit();
  return 0;
}

}  // namespace vlm::shell
