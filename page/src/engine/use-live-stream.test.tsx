import { act, renderHook } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { FakeWorld } from "./live-stream-fakes";
import { useLiveStream } from "./use-live-stream";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

it("runs one engine per mount, re-renders on its changes and tears down on unmount", async () => {
  const world = new FakeWorld();
  const makeDeps = vi.fn(() => world.deps());
  const { result, unmount } = renderHook(() => useLiveStream(makeDeps), { wrapper: StrictMode });

  // StrictMode mounts twice; the first engine is disposed before the second one starts.
  expect(makeDeps).toHaveBeenCalledTimes(2);
  expect(vi.getTimerCount()).toBe(1);

  act(() => result.current.toggle());
  expect(result.current.status).toBe("connecting");
  await act(() => vi.advanceTimersByTimeAsync(1000));
  expect(result.current).toMatchObject({ status: "live", isPlaying: true });
  expect(world.attached.size).toBe(1);

  unmount();
  expect(world.attached.size).toBe(0);
  expect(vi.getTimerCount()).toBe(0);
});
