import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HOST_UNAVAILABLE } from "../bridge/host-bridge";
import { notifyTrack } from "../notifications/track-notifier";
import type { FeedItem } from "../sections/feed/feed-item";
import { loadMixFeed } from "../sections/feed/feed-loader";
import { interfaceTexts as texts } from "../texts/interface-texts";
import { fakeEngine } from "../testing/fake-live-stream";
import { installFakeHost, removeFakeHost, type FakeHost } from "../testing/fake-host";
import { renderApp } from "../testing/render-app";
import { COMPACT_FLAG_KEY, COMPACT_POSITION_KEY } from "./window/window-storage";

vi.mock("../engine/use-live-stream", async () => ({
  useLiveStream: (await import("../testing/fake-live-stream")).useFakeLiveStream,
  useResumableLiveStream: (await import("../testing/fake-live-stream")).useFakeResumableLiveStream,
}));
vi.mock("../waveform/waveform", () => ({
  Waveform: ({ compact }: { compact?: boolean }) => (
    <div className={compact ? "waveform compact-waveform" : "waveform"} />
  ),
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

const MOVED = "shell:window-moved";

let host: FakeHost;
let warn: ReturnType<typeof vi.spyOn>;

function deferred() {
  let resolve!: (value: unknown) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

beforeEach(() => {
  vi.resetAllMocks();
  fakeEngine.reset();
  localStorage.clear();
  host = installFakeHost();
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  removeFakeHost();
  vi.restoreAllMocks();
});

describe("window drag", () => {
  const DRAG = "plugin:window|start_dragging";

  it.each([
    ["the icon inside a traffic light", ".traffic.red svg", 0, false],
    ["the control bar's empty space", ".control-row", 0, false],
    ["the brand image in the control bar", ".footer-brand-image", 0, false],
    ["the volume slider", ".volume-control input", 0, false],
    ["the fallback artwork", ".fallback-art img", 0, true],
    ["the title", ".track-copy h1 span", 0, true],
    ["an empty spot of the panel", ".noise-layer", 0, true],
    ["the artwork with the secondary button", ".fallback-art img", 2, false],
    ["the title with the middle button", ".track-copy h1", 1, false],
  ])("a press on %s drags: %s", async (_name, selector, button, drags) => {
    const { query } = renderApp();
    fireEvent.mouseDown(query(selector)!, { button });
    await settle();
    expect(host.commands(DRAG)).toHaveLength(drags ? 1 : 0);
  });

  it("never drags from a link", async () => {
    const { query } = renderApp();
    fireEvent.click(screen.getByRole("button", { name: texts.nav.support }));
    const link = query(".support-actions a")!;
    fireEvent.mouseDown(link);
    await settle();
    expect(host.commands(DRAG)).toHaveLength(0);
  });

  it("falls back to the host command and drops both failures silently", async () => {
    host.replies.set(DRAG, () => Promise.reject("drag refused"));
    host.replies.set("start_window_drag", () => Promise.reject("Main window was not found."));
    const { query } = renderApp();
    fireEvent.mouseDown(query(".fallback-art img")!);
    await settle();
    expect(host.log.filter((c) => c.includes("drag"))).toEqual([DRAG, "start_window_drag"]);
    expect(warn).not.toHaveBeenCalled();
  });
});

describe("view switch", () => {
  beforeEach(() => {
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key, value) {
      host.log.push(`store ${key}=${value}`);
      setItem.call(this, key, value);
    });
  });

  it("stores the choice before telling the host and restores the position once accepted", async () => {
    localStorage.setItem(COMPACT_POSITION_KEY, JSON.stringify({ x: 300.6, y: 40 }));
    const accepted = deferred();
    host.replies.set("set_window_mode", () => accepted.promise);
    const { query } = renderApp();
    host.log.length = 0;

    fireEvent.click(screen.getByRole("button", { name: texts.switchMini }));
    await settle();
    expect(host.log.filter((step) => !step.startsWith("sync_menu"))).toEqual([
      `store ${COMPACT_FLAG_KEY}=true`,
      "set_window_mode",
    ]);
    expect(host.commands("set_window_mode")).toEqual([{ compact: true }]);
    expect(host.commands("plugin:window|set_position")).toEqual([]);

    await act(async () => accepted.resolve(null));
    await settle();
    expect(host.commands("plugin:window|set_position")).toEqual([{ x: 301, y: 40 }]);
    expect(query(".app-shell.compact")).not.toBeNull();
  });

  it("keeps the view switched and warns when the host refuses", async () => {
    host.replies.set("set_window_mode", () => Promise.reject("Main window was not found."));
    const { query } = renderApp();
    fireEvent.click(screen.getByRole("button", { name: texts.switchMini }));
    await settle();
    expect(warn).toHaveBeenCalledWith(
      "VLM window mode change failed.",
      "Main window was not found.",
    );
    expect(query(".compact-layout")).not.toBeNull();
    expect(localStorage.getItem(COMPACT_FLAG_KEY)).toBe("true");
  });

  it("the FULL button returns to the full view without moving the window", async () => {
    localStorage.setItem(COMPACT_FLAG_KEY, "true");
    localStorage.setItem(COMPACT_POSITION_KEY, JSON.stringify({ x: 5, y: 6 }));
    const { query } = renderApp();
    await settle();
    host.calls.length = 0;
    fireEvent.click(screen.getByText(texts.expandFull));
    await waitFor(() => expect(query(".full-layout")).not.toBeNull());
    expect(host.commands("set_window_mode")).toEqual([{ compact: false }]);
    expect(host.commands("plugin:window|set_position")).toEqual([]);
    expect(localStorage.getItem(COMPACT_FLAG_KEY)).toBe("false");
  });
});

describe("startup in compact mode", () => {
  it("shows the compact view at once and moves the window after the host switched", async () => {
    localStorage.setItem(COMPACT_FLAG_KEY, "true");
    localStorage.setItem(COMPACT_POSITION_KEY, JSON.stringify({ x: 120, y: 80 }));
    const { query } = renderApp();
    expect(query(".app-shell.compact .compact-layout")).not.toBeNull();
    expect(query(".control-bar")).toBeNull();
    await settle();
    const windowSteps = host.log.filter((c) => c === "set_window_mode" || c.startsWith("plugin:"));
    expect(windowSteps).toEqual(["set_window_mode", "plugin:window|set_position"]);
    expect(host.commands("plugin:window|set_position")).toEqual([{ x: 120, y: 80 }]);
  });

  it.each(["TRUE", "1", "yes", " true", ""])("a stored flag of %j starts in full view", (flag) => {
    localStorage.setItem(COMPACT_FLAG_KEY, flag);
    const { query } = renderApp();
    expect(query(".full-layout")).not.toBeNull();
    expect(host.commands("set_window_mode")).toEqual([]);
  });

  it("warns with its own sentence when the restore fails", async () => {
    localStorage.setItem(COMPACT_FLAG_KEY, "true");
    host.replies.set("set_window_mode", () => Promise.reject("window gone"));
    const { query } = renderApp();
    await settle();
    expect(warn).toHaveBeenCalledWith("VLM compact startup restore failed.", "window gone");
    expect(query(".compact-layout")).not.toBeNull();
  });
});

describe("compact position", () => {
  it("saves rounded finite moves only while compact", async () => {
    renderApp();
    await settle();
    expect(host.handlerCount(MOVED)).toBe(0);

    fireEvent.click(screen.getByRole("button", { name: texts.switchMini }));
    await settle();
    expect(host.handlerCount(MOVED)).toBe(1);
    act(() => host.emit(MOVED, { x: 10.4, y: 20.5 }));
    expect(JSON.parse(localStorage.getItem(COMPACT_POSITION_KEY)!)).toEqual({ x: 10, y: 21 });
    act(() => host.emit(MOVED, { x: Infinity, y: 3 }));
    act(() => host.emit(MOVED, { x: "7", y: 3 }));
    expect(JSON.parse(localStorage.getItem(COMPACT_POSITION_KEY)!)).toEqual({ x: 10, y: 21 });

    fireEvent.click(screen.getByText(texts.expandFull));
    await settle();
    expect(host.handlerCount(MOVED)).toBe(0);
  });

  it("does not let the host's centring during a switch overwrite the stored position", async () => {
    localStorage.setItem(COMPACT_FLAG_KEY, "true");
    localStorage.setItem(COMPACT_POSITION_KEY, JSON.stringify({ x: 900, y: 40 }));
    const accepted = deferred();
    host.replies.set("set_window_mode", () => accepted.promise);
    renderApp();
    await settle();
    act(() => host.emit(MOVED, { x: 430, y: 377 }));
    await act(async () => accepted.resolve(null));
    await settle();
    expect(host.commands("plugin:window|set_position")).toEqual([{ x: 900, y: 40 }]);
    act(() => host.emit(MOVED, { x: 900, y: 40 }));
    expect(JSON.parse(localStorage.getItem(COMPACT_POSITION_KEY)!)).toEqual({ x: 900, y: 40 });
  });
});

describe("host events", () => {
  const EVENTS = [
    "vlm-toggle-playback",
    "vlm-toggle-compact",
    "vlm-volume-set",
    "vlm-volume-nudge",
    "vlm-system-resumed",
  ];

  it("clamps the volume the menu sends", async () => {
    renderApp();
    await settle();
    act(() => host.emit("vlm-volume-set", 1.4));
    expect(fakeEngine.volume).toBe(1);
    act(() => host.emit("vlm-volume-set", 0.05));
    act(() => host.emit("vlm-volume-nudge", -0.1));
    expect(fakeEngine.volume).toBe(0);
    act(() => host.emit("vlm-volume-set", null));
    act(() => host.emit("vlm-volume-nudge", Number.NaN));
    expect(fakeEngine.volume).toBe(0);
  });

  it("keeps exactly one handler per event through a fast slider drag and acts on the latest volume", async () => {
    renderApp();
    await settle();
    const slider = screen.getAllByRole("slider", { name: texts.volume })[0];
    for (let step = 1; step <= 20; step += 1) {
      fireEvent.change(slider, { target: { value: String(step / 100) } });
    }
    await settle();
    for (const event of EVENTS) expect(host.handlerCount(event)).toBe(1);
    act(() => host.emit("vlm-volume-nudge", 0.08));
    expect(fakeEngine.volume).toBeCloseTo(0.28);
  });

  it("hands each wake-up of the system to the engine, which decides whether to reconnect", async () => {
    renderApp();
    await settle();
    act(() => host.emit("vlm-system-resumed"));
    expect(fakeEngine.resume).toHaveBeenCalledTimes(1);
    expect(fakeEngine.operations.toggle).not.toHaveBeenCalled();
  });

  it("toggles the view from the latest state, even twice before a render", async () => {
    const { query } = renderApp();
    await settle();
    act(() => {
      host.emit("vlm-toggle-compact");
      host.emit("vlm-toggle-compact");
    });
    await settle();
    expect(host.commands("set_window_mode")).toEqual([{ compact: true }, { compact: false }]);
    await waitFor(() => expect(query(".full-layout")).not.toBeNull());
  });

  it("ends subscriptions that complete after the frame went away", async () => {
    const { unmount } = renderApp();
    unmount();
    await settle();
    for (const event of EVENTS) expect(host.handlerCount(event)).toBe(0);
  });
});

describe("menu bar report", () => {
  it("reports at start and once per shown change, and ignores failures", async () => {
    host.replies.set("sync_menu_bar_state", () => Promise.reject("Menu bar is not ready yet."));
    renderApp();
    await settle();
    const snapshots = () => host.commands("sync_menu_bar_state").map((args) => args.snapshot);
    expect(snapshots()).toEqual([
      { artist: "Radio Velmora", isPlaying: false, title: "Velmora Live", volume: 0.72 },
    ]);

    const slider = screen.getAllByRole("slider", { name: texts.volume })[0];
    for (const value of ["0.5", "0.51", "0.52"]) fireEvent.change(slider, { target: { value } });
    act(() => fakeEngine.set({ isPlaying: true, status: "live" }));
    act(() => fakeEngine.set({ track: { id: "t2", title: "Deep", artist: "Someone" } }));
    act(() => fakeEngine.set({ status: "buffering" }));
    await settle();
    expect(snapshots().slice(1)).toEqual([
      { artist: "Radio Velmora", isPlaying: false, title: "Velmora Live", volume: 0.5 },
      { artist: "Radio Velmora", isPlaying: false, title: "Velmora Live", volume: 0.51 },
      { artist: "Radio Velmora", isPlaying: false, title: "Velmora Live", volume: 0.52 },
      { artist: "Radio Velmora", isPlaying: true, title: "Velmora Live", volume: 0.52 },
      { artist: "Someone", isPlaying: true, title: "Deep", volume: 0.52 },
    ]);
    expect(warn).not.toHaveBeenCalled();
  });
});

describe("mix and live stream", () => {
  const mix: FeedItem = {
    id: "mix-1",
    title: "Saturday deep house mix #12",
    url: "https://soundcloud.example/mix-1",
    audioUrl: "http://127.0.0.1:9/mix-1.mp3",
    artUrl: "http://127.0.0.1:9/mix-1.jpg",
    duration: "01:02:03",
    publishedAt: "",
  };
  let audio: HTMLMediaElement | null;

  beforeEach(() => {
    audio = null;
    vi.mocked(loadMixFeed).mockResolvedValue({ mixes: [mix], records: [] });
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    const play = vi.spyOn(HTMLMediaElement.prototype, "play");
    play.mockImplementation(() => {
      audio = (play.mock.contexts.at(-1) as HTMLMediaElement | undefined) ?? null;
      return Promise.resolve();
    });
  });

  it("a press on play while a mix plays stops the mix; the next press starts the stream", async () => {
    const { query } = renderApp();
    await settle();
    fireEvent.click(screen.getByRole("button", { name: texts.nav.saturdayMix }));
    fireEvent.click(screen.getByRole("button", { name: `${texts.play} ${mix.title}` }));
    expect(fakeEngine.operations.stop).toHaveBeenCalledTimes(1);
    expect(query(".control-bar .spinner")).not.toBeNull();
    act(() => {
      audio!.dispatchEvent(new Event("playing"));
    });
    fireEvent.click(screen.getByRole("button", { name: texts.nav.saturdayMix }));
    expect(query(".live-pill")).toHaveTextContent(texts.currentAudioPlaying);
    expect(screen.getByRole("heading", { level: 1, name: mix.title })).toBeInTheDocument();
    expect(query(".track-copy p")).toHaveTextContent(texts.brandName);
    expect(query(".artwork-image")).toHaveAttribute("src", mix.artUrl);

    const primary = screen.getByRole("button", { name: texts.stopCurrentAudio });
    fireEvent.click(primary);
    expect(fakeEngine.operations.toggle).not.toHaveBeenCalled();
    expect(audio!.hasAttribute("src")).toBe(false);
    expect(query(".live-pill")).toHaveTextContent(texts.statusIdle);

    fireEvent.click(screen.getByRole("button", { name: texts.playLiveRadio }));
    expect(fakeEngine.operations.toggle).toHaveBeenCalledTimes(1);
  });

  it("the menu's play/stop event stops a loading mix instead of starting the stream", async () => {
    renderApp();
    await settle();
    fireEvent.click(screen.getByRole("button", { name: texts.nav.saturdayMix }));
    fireEvent.click(screen.getByRole("button", { name: `${texts.play} ${mix.title}` }));
    act(() => host.emit("vlm-toggle-playback"));
    expect(fakeEngine.operations.toggle).not.toHaveBeenCalled();
    act(() => host.emit("vlm-toggle-playback"));
    expect(fakeEngine.operations.toggle).toHaveBeenCalledTimes(1);
  });

  it("the slider sets the playing mix's volume", async () => {
    renderApp();
    await settle();
    fireEvent.click(screen.getByRole("button", { name: texts.nav.saturdayMix }));
    fireEvent.click(screen.getByRole("button", { name: `${texts.play} ${mix.title}` }));
    fireEvent.change(screen.getByRole("slider", { name: texts.volume }), {
      target: { value: "0.3" },
    });
    expect(audio!.volume).toBe(0.3);
  });
});

describe("artwork", () => {
  it("a failing address shows the logo; the next track's address is tried again", () => {
    fakeEngine.set({
      track: { id: "a", title: "A", artist: "X", artUrl: "http://127.0.0.1:9/a.jpg" },
    });
    const { query } = renderApp();
    fireEvent.error(query(".artwork-image")!);
    expect(query(".artwork-image")).toBeNull();
    expect(query(".fallback-art img")).toHaveAttribute("src", "/assets/vlm-logo-premium.png");

    act(() =>
      fakeEngine.set({
        track: { id: "a2", title: "A", artist: "X", artUrl: "http://127.0.0.1:9/a.jpg" },
      }),
    );
    expect(query(".artwork-image")).toBeNull();

    act(() =>
      fakeEngine.set({
        track: { id: "b", title: "B", artist: "Y", artUrl: "http://127.0.0.1:9/b.jpg" },
      }),
    );
    expect(query(".artwork-image")).toHaveAttribute("src", "http://127.0.0.1:9/b.jpg");

    act(() =>
      fakeEngine.set({
        track: { id: "c", title: "C", artist: "Z", artUrl: "http://127.0.0.1:9/a.jpg" },
      }),
    );
    expect(query(".artwork-image")).toHaveAttribute("src", "http://127.0.0.1:9/a.jpg");
  });
});

describe("window buttons", () => {
  it("send their action to the host", async () => {
    renderApp();
    for (const name of [texts.closeWindow, texts.minimizeWindow, texts.zoomWindow]) {
      fireEvent.click(screen.getByRole("button", { name }));
    }
    await settle();
    expect(host.commands("window_control")).toEqual([
      { action: "close" },
      { action: "minimize" },
      { action: "zoom" },
    ]);
  });

  it("outside the host log the warning and do nothing else", async () => {
    removeFakeHost();
    renderApp();
    fireEvent.click(screen.getByRole("button", { name: texts.closeWindow }));
    await settle();
    expect(warn).toHaveBeenCalledWith("VLM window control failed.", new Error(HOST_UNAVAILABLE));
  });
});

describe("sections", () => {
  it("open, close and survive a trip to the compact view", async () => {
    const { query } = renderApp();
    const schedule = screen.getByRole("button", { name: texts.nav.schedule });
    fireEvent.click(schedule);
    expect(query(".full-layout.section-layout .schedule-card")).not.toBeNull();
    expect(query(".art-column")).toBeNull();
    expect(schedule).toHaveClass("active");

    fireEvent.click(screen.getByRole("button", { name: texts.nav.likes }));
    expect(query(".likes-card")).not.toBeNull();
    expect(query(".schedule-card")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: texts.switchMini }));
    await waitFor(() => expect(query(".compact-layout")).not.toBeNull());
    expect(query(".likes-card")).toBeNull();
    fireEvent.click(screen.getByText(texts.expandFull));
    await waitFor(() => expect(query(".likes-card")).not.toBeNull());

    fireEvent.click(screen.getByRole("button", { name: texts.nav.likes }));
    expect(query(".metadata-card")).not.toBeNull();
    expect(query(".art-column")).not.toBeNull();
  });

  it("the schedule clock ticks every second while its card shows, and not at all otherwise", () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(new Date("2026-07-01T10:00:00Z"));
    try {
      const { query } = renderApp();
      const timersClosed = vi.getTimerCount();
      const schedule = screen.getByRole("button", { name: texts.nav.schedule });
      fireEvent.click(schedule);
      expect(query(".schedule-clock-stage strong")).toHaveTextContent("12:00:00");
      expect(vi.getTimerCount()).toBe(timersClosed + 1);
      act(() => vi.advanceTimersByTime(1000));
      expect(query(".schedule-clock-stage strong")).toHaveTextContent("12:00:01");

      fireEvent.click(schedule);
      expect(vi.getTimerCount()).toBe(timersClosed);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("status and track", () => {
  it("shows the engine's error line and announces each new track while playing", async () => {
    const { query } = renderApp();
    expect(query(".error-line")).toBeNull();
    act(() => fakeEngine.set({ error: "Unable to connect to the live stream." }));
    expect(query(".error-line")).toHaveTextContent("Unable to connect to the live stream.");

    const first = { id: "t1", title: "One", artist: "A" };
    act(() => fakeEngine.set({ track: first }));
    expect(notifyTrack).not.toHaveBeenCalled();
    act(() => fakeEngine.set({ isPlaying: true }));
    act(() => fakeEngine.set({ isPlaying: false }));
    act(() => fakeEngine.set({ isPlaying: true }));
    act(() => fakeEngine.set({ track: { id: "t2", title: "One", artist: "A" } }));
    expect(vi.mocked(notifyTrack).mock.calls.map(([track]) => track.id)).toEqual(["t1", "t2"]);
  });
});

describe("likes", () => {
  it("the heart likes the live track through the host, saves it, and unlikes it", async () => {
    fakeEngine.set({ track: { id: "t1", title: "One", artist: "A", artUrl: null } });
    const { query } = renderApp();
    fireEvent.click(screen.getByRole("button", { name: texts.addFavorite }));
    expect(query(".favorite-control")).toHaveClass("active");
    await settle();
    const likes = host.commands("sync_wordpress_like");
    expect(likes.map((args) => (args.favorite as { trackId: string }).trackId)).toEqual(["t1"]);
    expect(JSON.parse(localStorage.getItem("vlm.favorite.tracks") ?? "")).toMatchObject([
      { id: "t1", syncStatus: "synced" },
    ]);

    fireEvent.click(screen.getByRole("button", { name: texts.removeFavorite }));
    await settle();
    expect(host.commands("delete_wordpress_like")).toHaveLength(1);
    expect(localStorage.getItem("vlm.favorite.tracks")).toBe("[]");
    expect(query(".favorite-control")).not.toHaveClass("active");
  });
});
