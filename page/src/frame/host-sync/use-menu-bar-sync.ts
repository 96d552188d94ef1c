// Reports what the menu bar mirrors: at start and on every change of one of its four parts.
import { useEffect } from "react";
import { invoke } from "../../bridge/host-bridge";

export interface MenuBarSnapshot {
  artist: string;
  isPlaying: boolean;
  title: string;
  volume: number;
}

export function useMenuBarSync({ artist, isPlaying, title, volume }: MenuBarSnapshot): void {
  useEffect(() => {
    const snapshot: MenuBarSnapshot = { artist, isPlaying, title, volume };
    // The menu bar is a mirror; a missed report is corrected by the next one.
    invoke("sync_menu_bar_state", { snapshot }).catch(() => {});
  }, [artist, isPlaying, title, volume]);
}
