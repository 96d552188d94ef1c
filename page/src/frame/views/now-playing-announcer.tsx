// Tells screen readers, politely, what is on air whenever the shown title or artist changes:
// one hidden live region whose text changes exactly once per change, and not at start.
import { useEffect, useRef, useState } from "react";
import { interfaceTexts as texts } from "../../texts/interface-texts";

export function announcementFor(title: string, artist: string): string {
  return `${texts.nowPlaying}: ${title} ${texts.nowPlayingBy} ${artist}`;
}

export function NowPlayingAnnouncer({ title, artist }: { title: string; artist: string }) {
  const [announcement, setAnnouncement] = useState("");
  const shown = useRef({ title, artist });

  useEffect(() => {
    const last = shown.current;
    if (last.title === title && last.artist === artist) return;
    shown.current = { title, artist };
    setAnnouncement(announcementFor(title, artist));
  }, [title, artist]);

  return (
    <div className="visually-hidden" aria-live="polite" aria-atomic="true">
      {announcement}
    </div>
  );
}
