import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { checkForUpdate } from "../update/updater";
import { usePeriodicLoad } from "./use-periodic-load";
import { UPDATE_CHECK_FAILED, useUpdateCheck } from "../update/use-update-check";

vi.mock("../update/updater", async (original) => ({
  ...(await original<object>()),
  checkForUpdate: vi.fn(async () => null),
}));

beforeEach(() => {
  vi.clearAllMocks();
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("periodic loads", () => {
  it("load at start and then every period; a failure is reported as such", async () => {
    const results: string[] = [];
    let call = 0;
    const load = vi.fn(async () => {
      call += 1;
      if (call === 2) throw new Error("Schedule request failed: 503");
      return `result ${call}`;
    });
    renderHook(() =>
      usePeriodicLoad(
        load,
        300000,
        (r) => results.push(r),
        () => results.push("failed"),
      ),
    );
    await act(async () => {});
    expect(results).toEqual(["result 1"]);
    await act(async () => vi.advanceTimersByTime(299999));
    expect(load).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(1));
    await act(async () => vi.advanceTimersByTime(300000));
    expect(results).toEqual(["result 1", "failed", "result 3"]);
  });

  it("drops a result that arrives after the frame went away", async () => {
    let finish!: (value: string) => void;
    const onResult = vi.fn();
    const { unmount } = renderHook(() =>
      usePeriodicLoad(() => new Promise<string>((r) => (finish = r)), 1000, onResult, vi.fn()),
    );
    unmount();
    await act(async () => finish("late"));
    await act(async () => vi.advanceTimersByTime(5000));
    expect(onResult).not.toHaveBeenCalled();
  });
});

describe("update check", () => {
  it("checks once, 1800 ms after start", async () => {
    const { result } = renderHook(() => useUpdateCheck());
    expect(result.current.updateState).toBe("checking");
    await act(async () => vi.advanceTimersByTime(1799));
    expect(checkForUpdate).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(checkForUpdate).toHaveBeenCalledTimes(1);
    expect(result.current.updateState).toBe("idle");
    await act(async () => vi.advanceTimersByTime(60000));
    expect(checkForUpdate).toHaveBeenCalledTimes(1);
  });

  it("a failed check warns and keeps the overlay hidden", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.mocked(checkForUpdate).mockRejectedValueOnce("feed unreachable");
    const { result } = renderHook(() => useUpdateCheck());
    await act(async () => vi.advanceTimersByTime(1800));
    expect(warn).toHaveBeenCalledWith(UPDATE_CHECK_FAILED, "feed unreachable");
    expect(result.current).toMatchObject({
      update: null,
      updateState: "error",
      updateError: "Unable to check for updates.",
    });
  });

  it("makes no check when the frame goes away first", async () => {
    vi.mocked(checkForUpdate).mockClear();
    const { unmount } = renderHook(() => useUpdateCheck());
    unmount();
    await act(async () => vi.advanceTimersByTime(5000));
    expect(checkForUpdate).not.toHaveBeenCalled();
  });
});
