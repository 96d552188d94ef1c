import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, removeFakeHost, type FakeHost } from "../testing/fake-host";
import { UpdateOverlay } from "./update-overlay";
import { UPDATE_INSTALL_FAILED, useUpdateCheck } from "./use-update-check";

MotionGlobalConfig.skipAnimations = true;

const CHECK = "plugin:updater|check";
const INSTALL = "plugin:updater|download_and_install";
const RESTART = "plugin:process|restart";

function Harness() {
  return <UpdateOverlay flow={useUpdateCheck()} />;
}

let host: FakeHost;
// The pending install: its progress channel and how to end it.
let install: { channel: string; finish: () => void; fail: (why: unknown) => void } | null;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  install = null;
  host.replies.set(CHECK, () => ({
    rid: 1,
    version: "0.1.5",
    currentVersion: "0.1.4",
    date: null,
    body: "",
  }));
  host.replies.set(
    INSTALL,
    (args) =>
      new Promise<null>((resolve, reject) => {
        install = {
          channel: String(args.onEvent),
          finish: () => resolve(null),
          fail: reject,
        };
      }),
  );
});
afterEach(() => {
  cleanup();
  removeFakeHost();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function offerShown() {
  render(<Harness />);
  await act(async () => vi.advanceTimersByTime(1800));
}
const installButton = () => screen.getByRole("button", { name: /Install|%$/ });
const send = async (payload: unknown) => act(async () => host.emit(install!.channel, payload));

describe("update overlay", () => {
  it("shows the offer with its version and the default text for empty notes", async () => {
    await offerShown();
    expect(host.commands(CHECK)).toEqual([{ timeout: 8000 }]);
    expect(screen.getByText("UPDATE AVAILABLE")).toBeInTheDocument();
    expect(screen.getByRole("heading")).toHaveTextContent("Version 0.1.5");
    expect(screen.getByText("Install the latest Radio Velmora player build.")).toBeInTheDocument();
    expect(screen.queryByRole("progressbar")).toBeNull();
  });

  it("shows nothing when the host offers nothing or is absent", async () => {
    host.replies.set(CHECK, () => null);
    await offerShown();
    expect(screen.queryByRole("dialog")).toBeNull();
    cleanup();
    removeFakeHost();
    await offerShown();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("installs with a live percentage, then relaunches", async () => {
    await offerShown();
    await act(async () => fireEvent.click(installButton()));
    expect(host.commands(INSTALL)).toEqual([{ rid: 1, onEvent: install!.channel }]);
    expect(installButton()).toHaveTextContent("0%");
    expect(installButton()).toBeDisabled();
    const bar = screen.getByRole("progressbar", { name: "Update download progress" });

    const seen: string[] = [];
    await send({ event: "Started", data: { contentLength: 1000 } });
    seen.push(installButton().textContent!);
    for (const chunkLength of [333, 333, 334]) {
      await send({ event: "Progress", data: { chunkLength } });
      seen.push(installButton().textContent!);
    }
    expect(seen).toEqual(["0%", "33%", "67%", "100%"]);
    expect(bar.firstElementChild).toHaveStyle({ width: "100%" });

    // A second press while downloading starts nothing.
    fireEvent.click(installButton());
    expect(host.commands(INSTALL)).toHaveLength(1);

    await send({ event: "Finished" });
    expect(host.commands(RESTART)).toHaveLength(0);
    await act(async () => install!.finish());
    expect(host.commands(RESTART)).toHaveLength(1);
  });

  it("a failed install shows the sentence and can be retried", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await offerShown();
    await act(async () => fireEvent.click(installButton()));
    await act(async () => install!.fail("The signature does not match the download"));
    expect(warn).toHaveBeenCalledWith(
      UPDATE_INSTALL_FAILED,
      "The signature does not match the download",
    );
    expect(screen.getByText("Unable to install update.")).toBeInTheDocument();
    expect(installButton()).toHaveTextContent("Install");
    expect(installButton()).toBeEnabled();
    expect(host.commands(RESTART)).toHaveLength(0);

    await act(async () => fireEvent.click(installButton()));
    expect(screen.queryByText("Unable to install update.")).toBeNull();
    expect(host.commands(INSTALL)).toHaveLength(2);
  });

  it("a failed relaunch is an install failure too", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    host.replies.set(RESTART, () => Promise.reject("Could not relaunch: No such file"));
    await offerShown();
    await act(async () => fireEvent.click(installButton()));
    await act(async () => install!.finish());
    expect(screen.getByText("Unable to install update.")).toBeInTheDocument();
  });

  it("Later hides the offer; during a download the install still relaunches", async () => {
    await offerShown();
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    await act(async () => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole("dialog")).toBeNull();

    cleanup();
    await offerShown();
    await act(async () => fireEvent.click(installButton()));
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    await act(async () => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole("dialog")).toBeNull();
    await act(async () => install!.finish());
    expect(host.commands(RESTART)).toHaveLength(1);
  });

  it("a failure after Later brings the overlay back with the error", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await offerShown();
    await act(async () => fireEvent.click(installButton()));
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    await act(async () => install!.fail("Download request failed with status: 404 Not Found"));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(screen.getByText("Unable to install update.")).toBeInTheDocument();
  });
});
