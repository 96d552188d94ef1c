/*
 * Puts one page report into the live menu: the snapshot is turned into finished labels first, then
 * written entry by entry through the handles build_tray stored. Nothing is rolled back, so a
 * failure midway leaves the earlier entries changed.
 */
#include "menubar/menu_sync.hpp"

namespace vlm::menubar {

Status sync_menu_bar_state(MenuBarState& state, const MenuBarSnapshot& snapshot) {
  auto items = state.items.lock();
  if (!items) return Error{std::string(kItemsUnavailable)};
  const std::optional<MenuBarItems>& stored = **items;
  if (!stored) return Error{"Menu bar is not ready yet."};
  const MenuBarItems& handles = *stored;

  const MenuBarLabels labels = menu_bar_labels(snapshot);
  if (Status s = handles.title_line->set_text(labels.title_line); !s) return s;
  if (Status s = handles.artist_line->set_text(labels.artist_line); !s) return s;
  if (Status s = handles.play_stop->set_text(labels.play_stop); !s) return s;
  if (Status s = handles.volume_line->set_text(labels.volume_line); !s) return s;
  for (const VolumePreset& preset : handles.volume_presets) {
    // Writes false as well as true, which clears the old mark: 72 percent lies 3 from 75 and 22
    // from 50, so 75 alone ends up checked.
    if (Status s = preset.item->set_checked(preset.percent == labels.nearest_preset); !s) return s;
  }
  return Status::success();
}

}  // namespace vlm::menubar
