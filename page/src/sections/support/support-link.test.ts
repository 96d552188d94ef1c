import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, removeFakeHost } from "../../testing/fake-host";
import { openSupportLink } from "./support-link";

const URL = "https://donate.example/vlm";

afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

async function press(url: string) {
  const event = { preventDefault: vi.fn() };
  openSupportLink(url, event);
  await new Promise((resolve) => setTimeout(resolve, 0));
  return event;
}

describe("support link opener", () => {
  it("asks the host to open the address and never navigates the page", async () => {
    const host = installFakeHost();
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    const event = await press(URL);
    expect(event.preventDefault).toHaveBeenCalled();
    expect(host.commands("open_support_url")).toEqual([{ url: URL }]);
    expect(open).not.toHaveBeenCalled();
  });

  it.each([
    ["outside the host", false],
    ["when the host refuses the address", true],
  ])("opens a new browser window %s", async (_case, withHost) => {
    if (withHost) {
      installFakeHost().replies.set("open_support_url", () =>
        Promise.reject("Unsupported external URL."),
      );
    }
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    const event = await press(URL);
    expect(event.preventDefault).toHaveBeenCalled();
    expect(open).toHaveBeenCalledWith(URL, "_blank", "noopener,noreferrer");
  });
});
