import { act, renderHook } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { FakeWorld } from "../testing/live-stream-fakes";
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

it("hands calls made before the engine exists to the engine, in order", async () => {
  const world = new FakeWorld();
  let first: ReturnType<typeof useLiveStream> | null = null;
  let callEarly = true;
  const { result, unmount } = renderHook(() => {
    const state = useLiveStream(() => world.deps());
    if (callEarly) {
      // A menu event reaching the frame during its first render, before the engine exists.
      callEarly = false;
      state.setVolume(0.3);
      state.setVolume((current) => current - 0.05);
      state.toggle();
    }
    first ??= state;
    return state;
  });
  await act(() => vi.advanceTimersByTimeAsync(1000));
  expect(result.current).toMatchObject({ volume: 0.25, shouldPlay: true, status: "live" });
  expect(world.element.volume).toBe(0.25);
  // One that reaches the first render's operations after the engine was made still counts.
  act(() => first!.setVolume(0.5));
  expect(result.current.volume).toBe(0.5);
  unmount();
});
