import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  COMPACT_FLAG_KEY,
  COMPACT_POSITION_KEY,
  readCompactFlag,
  readCompactPosition,
  writeCompactFlag,
  writeCompactPosition,
} from "./window-storage";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("compact flag", () => {
  it.each([
    ["true", true],
    ["TRUE", false],
    ["True", false],
    ["1", false],
    ["false", false],
    ["garbage", false],
  ])("stored %j reads as %s", (stored, compact) => {
    localStorage.setItem(COMPACT_FLAG_KEY, stored);
    expect(readCompactFlag()).toBe(compact);
  });

  it("is false when nothing is stored", () => {
    expect(readCompactFlag()).toBe(false);
  });
});

describe("compact position", () => {
  it.each([
    ['{"x":10,"y":20}', { x: 10, y: 20 }],
    ['{"x":10.5,"y":-20.4}', { x: 11, y: -20 }],
    ['{"x":10}', null],
    ['{"x":"10","y":20}', null],
    ['{"x":null,"y":20}', null],
    ['{"x":1e999,"y":20}', null],
    ["[1,2]", null],
    ["null", null],
    ["not json", null],
  ])("stored %s reads as %j", (stored, position) => {
    localStorage.setItem(COMPACT_POSITION_KEY, stored);
    expect(readCompactPosition()).toEqual(position);
  });

  it("writes whole numbers and never a non-finite coordinate", () => {
    writeCompactPosition({ x: 99.6, y: 0.2 });
    expect(localStorage.getItem(COMPACT_POSITION_KEY)).toBe('{"x":100,"y":0}');
    writeCompactPosition({ x: Number.NaN, y: 3 });
    writeCompactPosition({ x: 3 });
    expect(localStorage.getItem(COMPACT_POSITION_KEY)).toBe('{"x":100,"y":0}');
  });
});

describe("unavailable storage", () => {
  it("reads as absent and skips writes without throwing", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(readCompactFlag()).toBe(false);
    expect(readCompactPosition()).toBeNull();
    expect(() => writeCompactFlag(true)).not.toThrow();
    expect(() => writeCompactPosition({ x: 1, y: 2 })).not.toThrow();
  });
});
