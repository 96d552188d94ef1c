// The host process: assembles the shell, registers the page's commands and runs the loop.
#include <iostream>
#include <memory>

#include "commands/command_dispatcher.hpp"
#include "config/build_config.hpp"
#include "desktop/media_controls.hpp"
#include "desktop/page_continuity.hpp"
#include "desktop/resume_after_sleep.hpp"
#include "menubar/menu_bar_state.hpp"
#include "menubar/menu_sync.hpp"
#include "shell/facilities/notification_facility.hpp"
#include "shell/facilities/process_facility.hpp"
#include "shell/graphics_drivers.hpp"
#include "shell/media_session.hpp"
#include "shell/shell_builder.hpp"
#include "shell/single_instance.hpp"
#include "shell/system_sleep.hpp"
#include "startup/launch_settings.hpp"
#include "startup/setup_step.hpp"
#include "station/station_commands.hpp"
#include "update/updater_facility.hpp"

using namespace vlm;

int main(int argc, char** argv) {
  shell::keep_graphics_drivers_out_of_host();
  // A second launch shows the running player's window and ends here.
  if (auto handed_over = shell::defer_to_running_instance(std::string(config::identifier)))
    return *handed_over;

  startup::LaunchSettings launch = startup::launch_settings(argc, argv);
  shell::ShellBuilder builder;

  // The updater takes its settings from the application context once the shell runs.
  auto updater = std::make_unique<update::UpdaterFacility>();
  update::UpdaterFacility& updater_in_shell = *updater;
  builder.install(std::make_unique<shell::ProcessFacility>())
      .install(std::move(updater))
      .install(std::make_unique<shell::NotificationFacility>(std::string(config::product_name)));

  menubar::MenuBarState menu_bar_state;

  station::HttpRuntime http;
  std::unique_ptr<desktop::MediaControls> media;
  std::unique_ptr<desktop::PageContinuity> continuity;
  std::unique_ptr<desktop::ResumeAfterSleep> resume;
  std::unique_ptr<commands::CommandDispatcher> dispatcher;
  builder.invoke_handler_factory([&](shell::App& app) {
    media = std::make_unique<desktop::MediaControls>(app, menu_bar_state);
    continuity =
        std::make_unique<desktop::PageContinuity>(app, [&](const menubar::MenuBarSnapshot& report) {
          (void)menubar::sync_menu_bar_state(menu_bar_state, report);
          media->on_menu_bar_report(report);
        });
    dispatcher = std::make_unique<commands::CommandDispatcher>(commands::CommandContext{
        app, menu_bar_state, http, launch.station, [&](const menubar::MenuBarSnapshot& report) {
          media->on_menu_bar_report(report);
          continuity->on_report(report);
        }});
    return dispatcher.get();
  });
  // The page's web process died: the tray and media controls stop showing sound at once.
  builder.on_page_lost([&] {
    if (continuity) continuity->on_page_lost();
  });

  builder.setup([&](shell::App& app) {
    Status ready = startup::run_setup_step(app, menu_bar_state);
    // The desktop's media controls (MPRIS); without a session bus the player runs without them.
    if (ready) {
      const shell::MediaSessionIdentity identity{"radiovelmora", std::string(config::product_name),
                                                 std::string(config::identifier)};
      media->attach(shell::publish_media_session(identity, media->state(), *media));
      // After a suspend the page reconnects at once instead of waiting to notice the silence.
      resume = std::make_unique<desktop::ResumeAfterSleep>(app);
      resume->start(shell::watch_system_sleep, std::cerr);
    }
    return ready;
  });
  // No transfer or install may run under the libraries' exit-time clean-up, and no late reply
  // may reach an application that is gone.
  builder.before_exit([&http, &updater_in_shell] {
    http.stop();
    updater_in_shell.stop();
  });

  return builder.run(std::move(launch.context));
}
