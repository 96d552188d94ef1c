#pragma once
// The player in the desktop's media controls: the page's menu bar reports become what the
// controls show, and their requests become the same page events and window actions the tray
// menu uses. Plain C++ over the shell seam; the bus lives behind shell::MediaSession.
#include <memory>

#include "menubar/menu_bar_snapshot.hpp"
#include "menubar/menu_bar_state.hpp"
#include "shell/app.hpp"
#include "shell/media_session.hpp"

namespace vlm::desktop {

// What the controls show before the page has reported: a stopped player at the page's
// starting volume, named like the tray menu's first lines.
shell::MediaSessionState initial_media_state();

// What the controls show for a report. The track id changes whenever the title or the artist
// does, so the desktop sees a new track; `previous` supplies the last one.
shell::MediaSessionState media_state_from_report(const menubar::MenuBarSnapshot& report,
                                                 const shell::MediaSessionState& previous);

// Whether a request sends the page's playback toggle while the player is (not) playing:
// PlayPause always, Play only when stopped, Pause and Stop only when playing.
bool sends_playback_toggle(shell::MediaRequest request, bool playing);

class MediaControls final : public shell::MediaSessionDelegate {
 public:
  // `app` and `menu_bar` must outlive the controls.
  MediaControls(shell::App& app, menubar::MenuBarState& menu_bar);

  // Shows the controls through `session` (null: nowhere, the reports are still followed).
  void attach(std::unique_ptr<shell::MediaSession> session);
  const shell::MediaSessionState& state() const { return state_; }

  // Called with every report the page sends to the menu bar.
  void on_menu_bar_report(const menubar::MenuBarSnapshot& report);

  // Raise shows and focuses the window as the tray's "Open Player" does; Quit ends at once
  // with status 0 as the tray's "Quit" does.
  void request(shell::MediaRequest request) override;
  // The page sets and clamps the volume; the controls show it once the page reports it.
  void request_volume(double volume) override;

 private:
  shell::App& app_;
  menubar::MenuBarState& menu_bar_;
  shell::MediaSessionState state_;
  std::unique_ptr<shell::MediaSession> session_;
};

}  // namespace vlm::desktop
