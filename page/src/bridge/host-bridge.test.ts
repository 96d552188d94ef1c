import { afterEach, describe, expect, it, vi } from "vitest";
import { HOST_UNAVAILABLE, invoke, isHostAvailable, listen, type HostBridge } from "./host-bridge";

function installHost(overrides: Partial<HostBridge> = {}): HostBridge {
  const host: HostBridge = {
    invoke: vi.fn(async () => null),
    listen: vi.fn(() => 7),
    unlisten: vi.fn(),
    ...overrides,
  };
  window.__VLM_HOST__ = host;
  return host;
}

afterEach(() => {
  delete window.__VLM_HOST__;
});

describe("host bridge", () => {
  it("fails at once without the host and makes no request", async () => {
    expect(isHostAvailable()).toBe(false);
    await expect(invoke("set_window_mode", { compact: true })).rejects.toThrow(HOST_UNAVAILABLE);
  });

  it("detects the host at each call, not once", async () => {
    await expect(invoke("fetch_now_playing")).rejects.toThrow();
    const host = installHost();
    await invoke("fetch_now_playing");
    expect(host.invoke).toHaveBeenCalledWith("fetch_now_playing", {});
  });

  it("hands the host's error sentence through as a plain string", async () => {
    installHost({ invoke: () => Promise.reject("Unknown window action: Zoom") });
    const failure = await invoke("window_control", { action: "Zoom" }).catch((e: unknown) => e);
    expect(failure).toBe("Unknown window action: Zoom");
  });

  it("subscribes and unsubscribes once; without the host listen does nothing", async () => {
    const noop = await listen("vlm-toggle-playback", () => {});
    expect(() => noop()).not.toThrow();

    const host = installHost();
    const unlisten = await listen("vlm-volume-set", () => {});
    unlisten();
    unlisten();
    expect(host.listen).toHaveBeenCalledWith("vlm-volume-set", expect.any(Function));
    expect(host.unlisten).toHaveBeenCalledTimes(1);
    expect(host.unlisten).toHaveBeenCalledWith(7);
  });
});
