/*
 * Builds the tray menu and answers its clicks. build_tray checks the glyph, creates the entries
 * through an EntryBuilder, joins them into a menu and a tray icon, and last stores the handles of
 * the changing entries in the shared state for later syncs. The icon's callback leads to
 * handle_menu_event, which looks the id up in a table of page events and then among the host's own
 * actions. The id strings are the only link between the two halves, so an id must be changed in
 * both.
 */
#include "menubar/tray.hpp"

#include <array>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "menubar/menu_bar_glyph.hpp"
#include "menubar/menu_bar_modes.hpp"

namespace vlm::menubar {
namespace {

using shell::CheckMenuItemPtr;
using shell::MenuEntryPtr;
using shell::MenuItemPtr;

struct PresetSpec {
  std::uint8_t percent;
  const char* id;
  const char* label;
  // Check mark shown until the first sync rewrites all five.
  bool checked;
};

// The page starts at volume 0.72, whose nearest preset is 75.
constexpr std::array<PresetSpec, 5> kPresets{{
    {0, "volume_0", "Mute", false},
    {25, "volume_25", "25%", false},
    {50, "volume_50", "50%", false},
    {75, "volume_75", "75%", true},
    {100, "volume_100", "100%", false},
}};

// Judges the image by its header fields alone. Colour type 6 is PNG's truecolour with alpha, so
// with 8 bits per channel a pixel has four channels of one byte.
Status check_glyph(std::span<const unsigned char> png) {
  auto header = read_png_header(png);
  if (!header) return Error{header.error()};
  if (header->width != 44 || header->height != 44 || header->bit_depth != 8 ||
      header->color_type != 6) {
    return Error{"Menu bar glyph is not a 44 x 44 8-bit RGBA image."};
  }
  return Status::success();
}

// Collects created entries and stops at the first failure, keeping its error.
class EntryBuilder {
 public:
  explicit EntryBuilder(shell::MenuFactory& factory) : factory_(factory) {}

  MenuItemPtr item(const std::string& id, const std::string& label, bool enabled,
                   const std::string& accelerator = "") {
    return create<MenuItemPtr>(
        [&] { return factory_.create_item(id, label, enabled, accelerator); });
  }
  CheckMenuItemPtr check(const std::string& id, const std::string& label, bool checked) {
    return create<CheckMenuItemPtr>(
        [&] { return factory_.create_check_item(id, label, true, checked); });
  }
  MenuEntryPtr submenu(const std::string& id, const std::string& label,
                       const std::vector<MenuEntryPtr>& entries) {
    return create<MenuEntryPtr>([&] { return factory_.create_submenu(id, label, true, entries); });
  }
  MenuEntryPtr separator() {
    return create<MenuEntryPtr>([&] { return factory_.create_separator(); });
  }

  bool failed() const { return !error_.ok(); }
  const Status& error() const { return error_; }

 private:
  // Every creating method runs through here. After one failure the request is no longer called and
  // the result is null, so a caller can write a whole run of creations and test failed() once,
  // before using the pointers.
  template <class Ptr, class Create>
  Ptr create(Create request) {
    if (failed()) return nullptr;
    Result<Ptr> created = request();
    if (!created) {
      error_ = Error{created.error()};
      return nullptr;
    }
    return std::move(*created);
  }

  shell::MenuFactory& factory_;
  // Relies on a default-made Status counting as success; otherwise the first create() would
  // already refuse.
  Status error_;
};

}  // namespace

Status build_tray(shell::App& app, MenuBarState& state) {
  const std::span<const unsigned char> glyph = menu_bar_glyph_png();
  if (Status s = check_glyph(glyph); !s) return s;

  EntryBuilder make(app.menus());
  // Disabled entries serve as plain text lines, which is why their ids have no case in
  // handle_menu_event.
  MenuItemPtr title = make.item("track_title", "Now Playing: Radio Velmora", false);
  MenuItemPtr artist = make.item("track_artist", "Live underground radio", false);
  MenuItemPtr show = make.item("show", "Open Player", true);
  MenuItemPtr compact = make.item("compact", "Mini Mode", true);
  MenuItemPtr play_stop = make.item("play_stop", "Play", true, "CmdOrCtrl+Space");
  // A fixed start text: it has to agree with the entry checked in kPresets, since nothing computes
  // one from the other before the first sync.
  MenuItemPtr volume_line = make.item("volume_label", "Volume 72%", false);
  MenuItemPtr volume_down = make.item("volume_down", "Volume Down", true);
  MenuItemPtr volume_up = make.item("volume_up", "Volume Up", true);
  std::array<VolumePreset, 5> presets;
  for (std::size_t i = 0; i < kPresets.size(); ++i) {
    presets[i] = {kPresets[i].percent,
                  make.check(kPresets[i].id, kPresets[i].label, kPresets[i].checked)};
  }
  // Past this point none of the entries above is the null left by a failed creation.
  if (make.failed()) return make.error();

  std::vector<MenuEntryPtr> volume_entries{volume_line, volume_down, volume_up};
  // Copies the pointers, so the submenu and the handles stored below refer to the same entries and
  // a later set_checked shows in the menu.
  for (const VolumePreset& preset : presets) volume_entries.push_back(preset.item);
  MenuEntryPtr volume = make.submenu("volume", "Volume", volume_entries);
  CheckMenuItemPtr menu_bar_only = make.check("menu_bar_only", "Menu Bar Only Mode", false);
  CheckMenuItemPtr hide_dock_icon = make.check("hide_dock_icon", "Hide Dock Icon", false);
  MenuItemPtr quit = make.item("quit", "Quit", true, "CmdOrCtrl+Q");
  std::array<MenuEntryPtr, 4> separators;
  for (MenuEntryPtr& separator : separators) separator = make.separator();
  if (make.failed()) return make.error();

  auto menu = app.menus().create_menu({title, artist, separators[0], show, compact, play_stop,
                                       separators[1], volume, separators[2], menu_bar_only,
                                       hide_dock_icon, separators[3], quit});
  if (!menu) return Error{menu.error()};

  shell::TrayIconSpec spec;
  spec.id = std::string(kTrayId);
  spec.tooltip = "Radio Velmora";
  spec.icon_png.assign(glyph.begin(), glyph.end());
  spec.icon_is_template = true;
  spec.menu = *menu;
  spec.menu_on_left_click = true;
  spec.on_menu_event = [&app, &state](const std::string& id) { handle_menu_event(app, state, id); };
  // Comes before the handles are stored: if the icon can't be created, the state stays empty and a
  // sync still answers that the menu bar is not ready.
  if (Status s = app.menus().create_tray_icon(std::move(spec)); !s) return s;

  // A poisoned lock leaves the handles unstored: the menu still works, the sync reports it.
  if (auto items = state.items.lock()) {
    **items =
        MenuBarItems{title, artist, play_stop, volume_line, menu_bar_only, hide_dock_icon, presets};
  }
  return Status::success();
}

void handle_menu_event(shell::App& app, MenuBarState& state, const std::string& id) {
  struct Broadcast {
    const char* id;
    const char* event;
    nlohmann::json payload;
  };
  // Built on the first call and kept. A nullptr payload becomes JSON null. The preset rows carry
  // the percent of kPresets as a fraction, so "volume_25" sends 0.25, while up and down send a
  // signed step; a new preset needs a row in both tables.
  static const std::array<Broadcast, 9> kBroadcasts{{
      {"play_stop", "vlm-toggle-playback", nullptr},
      {"compact", "vlm-toggle-compact", nullptr},
      {"volume_0", "vlm-volume-set", 0.0},
      {"volume_25", "vlm-volume-set", 0.25},
      {"volume_50", "vlm-volume-set", 0.5},
      {"volume_75", "vlm-volume-set", 0.75},
      {"volume_100", "vlm-volume-set", 1.0},
      {"volume_up", "vlm-volume-nudge", 0.08},
      {"volume_down", "vlm-volume-nudge", -0.08},
  }};
  for (const Broadcast& broadcast : kBroadcasts) {
    if (id == broadcast.id) {
      (void)app.emit(broadcast.event, broadcast.payload);
      return;
    }
  }
  if (id == "show") {
    open_player(app, state);
  } else if (id == "menu_bar_only") {
    (void)toggle_menu_bar_only(app, state);
  } else if (id == "hide_dock_icon") {
    (void)toggle_hide_dock_icon(app, state);
  } else if (id == "quit") {
    app.exit(0);
  }
}

}  // namespace vlm::menubar
