import { act, cleanup, renderHook } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { usePeriodicLoad } from "./use-periodic-load";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

interface HeldRequest {
  resolve: (value: string) => void;
  reject: (failure: unknown) => void;
}

/** A load whose every request stays open until the test answers it. */
function heldLoad() {
  const requests: HeldRequest[] = [];
  const load = vi.fn(
    () => new Promise<string>((resolve, reject) => requests.push({ resolve, reject })),
  );
  return { load, requests };
}

function renderLoad(periodMs: number, options: { strict?: boolean } = {}) {
  const held = heldLoad();
  const results: string[] = [];
  renderHook(
    () =>
      usePeriodicLoad(
        held.load,
        periodMs,
        (result) => results.push(result),
        () => results.push("failed"),
      ),
    options.strict ? { wrapper: StrictMode } : undefined,
  );
  return { ...held, results };
}

describe.each([
  ["schedule", 300000],
  ["mix feed", 3600000],
])("the %s load", (_name, periodMs) => {
  it("starts no second request while one hangs, and asks again once it is answered", async () => {
    const { load, requests, results } = renderLoad(periodMs);
    expect(load).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(periodMs * 5));
    expect(load).toHaveBeenCalledTimes(1);
    await act(async () => requests[0].resolve("first"));
    expect(results).toEqual(["first"]);
    await act(async () => vi.advanceTimersByTime(periodMs - 1));
    expect(load).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(1));
    expect(load).toHaveBeenCalledTimes(2);
    await act(async () => requests[1].reject(new Error("request failed: 503")));
    expect(results).toEqual(["first", "failed"]);
  });

  it.each([
    ["ticks come while the first request is slow", "answer", false],
    ["the load restarts while its first request is open", "failure", true],
  ])("when %s, a slow older %s never overwrites a newer answer", async (_case, kind, strict) => {
    // Strict mode starts the effect, stops it and starts it again, as a remount would.
    const { requests, results } = renderLoad(periodMs, { strict });
    await act(async () => vi.advanceTimersByTime(periodMs * 2));
    const newest = requests.length - 1;
    await act(async () => requests[newest].resolve(`answer ${newest}`));
    for (const older of requests.slice(0, newest).reverse()) {
      await act(async () => (kind === "answer" ? older.resolve("older") : older.reject("gone")));
    }
    expect(results).toEqual([`answer ${newest}`]);
  });
});
