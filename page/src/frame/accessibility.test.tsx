// What assistive technology reads from the frame: a name and role for every control of every
// view and section, the navigation's pressed state, the volume as a percentage, each like's
// delivery status, tab order, and one polite announcement per track change.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FeedItem } from "../sections/feed/feed-item";
import { loadMixFeed } from "../sections/feed/feed-loader";
import { LikesCard } from "../sections/likes/likes-card";
import type { FavoritesStore } from "../sections/likes/use-favorites";
import { loadSchedule } from "../sections/schedule/schedule-loader";
import { SECTION_KEYS, interfaceTexts as texts, type SectionKey } from "../texts/interface-texts";
import { fakeEngine } from "../testing/fake-live-stream";
import { installFakeHost, removeFakeHost } from "../testing/fake-host";
import { renderApp } from "../testing/render-app";
import { COMPACT_FLAG_KEY } from "./window/window-storage";

vi.mock("../engine/use-live-stream", async () => ({
  useLiveStream: (await import("../testing/fake-live-stream")).useFakeLiveStream,
  useResumableLiveStream: (await import("../testing/fake-live-stream")).useFakeResumableLiveStream,
}));
vi.mock("../waveform/waveform", () => ({
  Waveform: () => <div className="waveform" aria-hidden="true" />,
}));
vi.mock("../sections/schedule/schedule-loader", async (original) => ({
  ...(await original<object>()),
  loadSchedule: vi.fn(async () => []),
}));
vi.mock("../sections/feed/feed-loader", async (original) => ({
  ...(await original<object>()),
  loadMixFeed: vi.fn(async () => ({ mixes: [], records: [] })),
}));
vi.mock("../notifications/track-notifier", () => ({ notifyTrack: vi.fn(async () => {}) }));

const item = (id: string): FeedItem => ({
  id,
  title: `Item ${id}`,
  url: `https://soundcloud.example/${id}`,
  audioUrl: `http://127.0.0.1:9/${id}.mp3`,
  duration: "01:00:00",
  publishedAt: "",
});

async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

const CONTROL_ROLES = ["button", "link", "slider"] as const;

/** Every control a keyboard or screen reader reaches, in document order. */
function controls(container: HTMLElement = document.body): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>("button, a[href], input")];
}

beforeEach(() => {
  vi.resetAllMocks();
  fakeEngine.reset();
  localStorage.clear();
  installFakeHost();
  vi.mocked(loadSchedule).mockResolvedValue([]);
  vi.mocked(loadMixFeed).mockResolvedValue({
    mixes: [item("m1"), item("m2"), item("m3")],
    records: [item("r1"), item("r2")],
  });
  localStorage.setItem(
    "vlm.favorite.tracks",
    JSON.stringify([
      {
        id: "t1",
        artist: "A",
        title: "Liked one",
        likedAt: "2026-07-04T18:05:00.000Z",
        syncStatus: "failed",
      },
    ]),
  );
});

afterEach(() => {
  cleanup();
  removeFakeHost();
  vi.restoreAllMocks();
});

describe("names and roles", () => {
  it.each<SectionKey | "no section">(["no section", ...SECTION_KEYS])(
    "every control of the full view with %s open is named",
    async (section) => {
      renderApp();
      await settle();
      if (section !== "no section") {
        fireEvent.click(screen.getByRole("button", { name: texts.nav[section] }));
      }
      const all = controls();
      expect(all.length).toBeGreaterThan(8);
      for (const control of all) expect(control).toHaveAccessibleName();
      // Each one is what it looks like: nothing interactive hides behind a plain element.
      const byRole = CONTROL_ROLES.flatMap((role) => screen.queryAllByRole(role));
      expect(byRole).toHaveLength(all.length);
    },
  );

  it("the compact view's controls are named and follow its visual order", async () => {
    localStorage.setItem(COMPACT_FLAG_KEY, "true");
    const { query } = renderApp();
    await settle();
    // The header takes no space in the compact window; its stylesheet hides it.
    const layout = query(".compact-layout") as HTMLElement;
    expect(controls(layout).map((control) => control.getAttribute("aria-label"))).toEqual([
      texts.playLiveRadio,
      texts.switchFull, // pinned top right
      texts.volume, // pinned bottom right
    ]);
    for (const control of controls(layout)) expect(control).toHaveAccessibleName();
  });

  it("tab order in the full view runs header, view, control bar, left to right", async () => {
    renderApp();
    await settle();
    expect(
      controls().map((control) => control.getAttribute("aria-label") ?? control.textContent),
    ).toEqual([
      texts.closeWindow,
      texts.minimizeWindow,
      texts.zoomWindow,
      ...SECTION_KEYS.map((key) => texts.nav[key]),
      texts.switchMini,
      texts.volume,
      texts.playLiveRadio,
      texts.addFavorite,
    ]);
    expect(document.querySelectorAll("[tabindex]")).toHaveLength(0);
  });

  it("the window buttons form a named group", async () => {
    renderApp();
    await settle();
    const group = screen.getByRole("group", { name: texts.windowControls });
    expect(within(group).getAllByRole("button")).toHaveLength(3);
  });
});

describe("states and values", () => {
  it("marks the open section's navigation button as pressed, and only that one", async () => {
    renderApp();
    await settle();
    const nav = screen.getByRole("navigation", { name: texts.sectionsNav });
    const pressed = () =>
      within(nav)
        .getAllByRole("button", { pressed: true })
        .map((button) => button.textContent);
    expect(within(nav).getAllByRole("button", { pressed: false })).toHaveLength(5);
    fireEvent.click(screen.getByRole("button", { name: texts.nav.records }));
    expect(pressed()).toEqual([texts.nav.records]);
    fireEvent.click(screen.getByRole("button", { name: texts.nav.likes }));
    expect(pressed()).toEqual([texts.nav.likes]);
    fireEvent.click(screen.getByRole("button", { name: texts.nav.likes }));
    expect(within(nav).queryAllByRole("button", { pressed: true })).toHaveLength(0);
  });

  it("reads the volume as a percentage that follows the engine", async () => {
    renderApp();
    await settle();
    const slider = screen.getByRole("slider", { name: texts.volume });
    expect(slider).toHaveAttribute("aria-valuetext", "72%");
    act(() => fakeEngine.set({ volume: 0.355 }));
    expect(slider).toHaveAttribute("aria-valuetext", "36%");
    act(() => fakeEngine.set({ volume: 0 }));
    expect(slider).toHaveAttribute("aria-valuetext", "0%");
  });

  it("the play button's name says what a press does", async () => {
    renderApp();
    await settle();
    expect(screen.getByRole("button", { name: texts.playLiveRadio })).toBeInTheDocument();
    act(() => fakeEngine.set({ isPlaying: true, status: "live" }));
    expect(screen.getByRole("button", { name: texts.stopCurrentAudio })).toBeInTheDocument();
  });
});

describe("each like's delivery status", () => {
  it.each([
    ["synced", "synced", false],
    ["pending", "pending", false],
    ["failed", "failed", true],
    ["local", "local", true],
    ["an unknown stored status", "local", false],
  ])("a %s like is described as %s, and so are its buttons", (status, description, retry) => {
    const stored = status === "an unknown stored status" ? "queued" : status;
    const store: FavoritesStore = {
      favorites: [
        {
          id: "t",
          artist: "A",
          title: "T",
          likedAt: "2026-07-04T18:05:00.000Z",
          clientLikeId: "c",
          syncStatus: stored as "local",
        },
      ],
      isFavorite: false,
      toggleFavorite: vi.fn(),
      removeFavorite: vi.fn(),
      retryFavoriteSync: vi.fn(),
      retryUnsentFavorites: vi.fn(),
    };
    render(<LikesCard store={store} />);
    expect(screen.getByRole("listitem")).toHaveAccessibleDescription(description);
    const buttons = within(screen.getByRole("listitem")).getAllByRole("button");
    expect(buttons).toHaveLength(retry ? 2 : 1);
    for (const button of buttons) expect(button).toHaveAccessibleDescription(description);
  });
});

describe("now-playing announcements", () => {
  const track = (id: string, title: string, artist: string) => ({ id, title, artist });

  it("announces each change of title or artist once, politely, and nothing at start", async () => {
    const { query } = renderApp();
    await settle();
    const region = query("[aria-live]") as HTMLElement;
    expect(region).toHaveAttribute("aria-live", "polite");
    expect(region).toHaveTextContent(/^$/);

    const heard: string[] = [];
    const observer = new MutationObserver(() => heard.push(region.textContent ?? ""));
    observer.observe(region, { childList: true, characterData: true, subtree: true });
    const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

    await act(async () => {
      fakeEngine.set({ track: track("1", "Night Drive", "Lune") });
      await flush();
    });
    // Renders that change nothing the listener hears about stay silent.
    await act(async () => {
      fakeEngine.set({ volume: 0.3, status: "live", isPlaying: true });
      fakeEngine.set({ track: track("1", "Night Drive", "Lune") });
      await flush();
    });
    fireEvent.click(screen.getByRole("button", { name: texts.nav.schedule }));
    await act(async () => {
      fakeEngine.set({ track: track("2", "Night Drive", "Other artist") });
      await flush();
    });
    observer.disconnect();
    expect(heard).toEqual([
      "Now playing: Night Drive by Lune",
      "Now playing: Night Drive by Other artist",
    ]);
  });

  it("keeps one region through a switch to the compact view", async () => {
    const { query } = renderApp();
    await settle();
    const region = query("[aria-live]");
    act(() => fakeEngine.set({ track: track("1", "Night Drive", "Lune") }));
    fireEvent.click(screen.getByRole("button", { name: texts.switchMini }));
    await settle();
    expect(document.querySelectorAll("[aria-live]")).toHaveLength(1);
    expect(query("[aria-live]")).toBe(region);
    expect(region).toHaveTextContent("Now playing: Night Drive by Lune");
  });
});
