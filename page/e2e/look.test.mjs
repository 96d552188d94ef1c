// The player's look in real Chromium: the sizes, colours and type the design fixes, the
// narrow breakpoint, the compact window, and the title marquee, read from computed styles and
// laid-out boxes of the real page against the demo station.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { engineUnderTest } from "./support/engine.mjs";
import { useStack } from "./support/stack.mjs";

// These tests size the viewport and emulate reduced motion through Chromium's own protocol;
// WebDriver offers neither (MiniBrowser's window holds a toolbar, and media features cannot
// be emulated), so under WebKitGTK they are skipped, and say so.
const SKIP =
  engineUnderTest().name !== "chromium" &&
  "the look tests need viewport sizing and reduced-motion emulation, which only Chromium offers";

const FULL = { width: 720, height: 496 };
const COMPACT = { width: 460, height: 142 };
const NOW_PLAYING = "/api/nowplaying/1";

const stack = useStack("look", { engine: "chromium", skip: Boolean(SKIP) });

async function open(viewport, { compact = false, reducedMotion = "no-preference" } = {}) {
  const page = await stack.openPage("/", {
    chromiumPage: true,
    prepare: async (page) => {
      await page.setViewportSize(viewport);
      await page.emulateMedia({ reducedMotion });
      await page.addInitScript(
        (flag) => localStorage.setItem("vlm.window.compact", flag),
        String(compact),
      );
    },
  });
  await page.locator(compact ? ".compact-layout" : ".full-layout").waitFor();
  // Let the view's entrance finish so boxes are measured at rest.
  await page.waitForTimeout(600);
  return page;
}

/** Shows `title` and `artist` as the station's current track from the next page load on. */
function setNowPlaying(title, artist = "Velmora Ensemble") {
  const document = {
    now_playing: {
      song: { id: `look-${title}`, title, artist, art: `${stack.station.origin}/art/2.png` },
      duration: 600,
      elapsed: 10,
    },
  };
  return stack.station.answerRoute(NOW_PLAYING, JSON.stringify(document));
}

/** Computed values of `properties` on the first element matching each selector. */
function readStyles(page, rows) {
  return page.evaluate((rows) => {
    const out = {};
    for (const [selector, properties] of rows) {
      const element = document.querySelector(selector);
      if (!element) {
        out[selector] = null;
        continue;
      }
      const style = getComputedStyle(element);
      const box = element.getBoundingClientRect();
      const values = {};
      for (const property of properties) {
        if (property === "boxWidth") values[property] = `${Math.round(box.width * 10) / 10}px`;
        else if (property === "boxHeight")
          values[property] = `${Math.round(box.height * 10) / 10}px`;
        else values[property] = style.getPropertyValue(property);
      }
      out[selector] = values;
    }
    return out;
  }, rows);
}

async function expectStyles(page, table) {
  const rows = Object.entries(table).map(([selector, expected]) => [
    selector,
    Object.keys(expected),
  ]);
  const actual = await readStyles(page, rows);
  for (const [selector, expected] of Object.entries(table)) {
    assert.ok(actual[selector], `${selector} is on the page`);
    for (const [property, value] of Object.entries(expected)) {
      assert.equal(actual[selector][property], value, `${selector} ${property}`);
    }
  }
}

const LIGHT_GOLD_72 = "rgba(242, 209, 137, 0.72)";
const GOLD = "rgb(212, 168, 79)";
const CREAM = "rgb(248, 244, 234)";

describe("the look in Chromium", { skip: SKIP }, () => {
  it("full view: panel, header, artwork, type and controls at their design values", async () => {
    await setNowPlaying("Canal Echoes", "Saskia van der Berghe");
    const page = await open(FULL);
    await expectStyles(page, {
      ".app-shell": { "background-color": "rgba(0, 0, 0, 0)", overflow: "hidden" },
      ".player-window": {
        "border-top-left-radius": "34px",
        "border-top-color": "rgba(242, 209, 137, 0.18)",
        "border-top-width": "1px",
        boxWidth: "720px",
        boxHeight: "496px",
      },
      ".noise-layer": { opacity: "0.16", "pointer-events": "none" },
      ".aura-left": { "pointer-events": "none", boxWidth: "512px", boxHeight: "472px" },
      ".window-header": { boxHeight: "62px", "padding-left": "26px" },
      ".traffic.red": {
        boxWidth: "16px",
        "background-color": "rgb(255, 95, 87)",
        color: "rgba(0, 0, 0, 0)",
      },
      ".traffic.yellow": { "background-color": "rgb(255, 189, 46)" },
      ".traffic.green": { "background-color": "rgb(40, 200, 64)" },
      ".top-nav-item": {
        "font-size": "10px",
        "font-weight": "760",
        "letter-spacing": "1.4px",
        color: LIGHT_GOLD_72,
      },
      ".mode-button": {
        boxWidth: "34px",
        "border-top-left-radius": "50%",
        color: GOLD,
        "transition-duration": "0.22s, 0.22s, 0.22s, 0.22s",
      },
      ".artwork-frame": {
        "border-top-left-radius": "24px",
        boxWidth: "208.8px",
        boxHeight: "208.8px",
      },
      ".art-halo": { boxWidth: "260px", filter: "blur(14px)", opacity: "0.56" },
      ".live-pill": {
        "font-size": "12px",
        "font-weight": "700",
        "letter-spacing": "0.96px",
        color: "rgb(242, 209, 137)",
      },
      ".live-pill .live-dot": { boxWidth: "8px", "background-color": GOLD },
      ".track-copy": { "max-width": "390px", "container-type": "inline-size" },
      ".track-copy h1": {
        "font-size": "23px",
        "font-weight": "760",
        "letter-spacing": "normal",
        color: CREAM,
      },
      ".track-copy p": {
        "font-size": "17px",
        "font-weight": "420",
        color: GOLD,
        "margin-top": "9px",
      },
      ".waveform": { boxHeight: "44px", "max-width": "380px" },
      ".signal-row span": {
        "border-top-left-radius": "8px",
        "font-size": "13px",
        "padding-top": "10px",
        "padding-left": "13px",
      },
      ".control-bar": { boxHeight: "108px", "border-top-color": "rgba(242, 209, 137, 0.1)" },
      ".control-row": { "column-gap": "22px" },
      ".volume-control input": { boxWidth: "190px", boxHeight: "4px" },
      ".control-bar .primary-control": { boxWidth: "78px", "transition-duration": "0.22s, 0.22s" },
      ".footer-brand-image": { "max-width": "230px", "max-height": "46px", opacity: "0.92" },
      ".favorite-control": { boxWidth: "44px" },
    });
    const type = await page.evaluate(() => {
      const style = getComputedStyle(document.documentElement);
      return {
        family: style.fontFamily,
        synthesis: style.fontSynthesis,
        rendering: style.textRendering,
      };
    });
    // The stack ends in fonts that cover Latin, CJK and emoji before the generic family.
    assert.match(type.family, /"Noto Sans", "Noto Sans CJK JP", "Noto Color Emoji", sans-serif$/);
    assert.match(type.family, /^"SF Pro Display", "SF Pro Text", Inter,/);
    assert.equal(type.synthesis, "none");
    assert.equal(type.rendering, "geometricprecision");

    // The left glow: gold at about 12 % at its centre, faded out at the corners.
    const glow = await page.evaluate(() => {
      const canvas = document.querySelector(".aura-left");
      const context = canvas.getContext("2d");
      const at = (x, y) => Array.from(context.getImageData(x, y, 1, 1).data);
      return { centre: at(canvas.width / 2, canvas.height / 2), corner: at(0, 0) };
    });
    const [red, green, blue, alpha] = glow.centre;
    assert.ok(alpha >= 24 && alpha <= 31, `glow centre alpha ${alpha}`);
    for (const [value, expected] of [
      [red, 212],
      [green, 168],
      [blue, 79],
    ])
      assert.ok(Math.abs(value - expected) <= 12, `glow centre ${glow.centre}`);
    assert.equal(glow.corner[3], 0);
  });

  it("the narrow layout starts at 620 px wide or 470 px high, and not a pixel earlier", async () => {
    const cases = [
      { width: 621, height: 496, narrow: false },
      { width: 620, height: 496, narrow: true },
      { width: 720, height: 471, narrow: false },
      { width: 720, height: 470, narrow: true },
    ];
    for (const { width, height, narrow } of cases) {
      const page = await open({ width, height });
      const actual = await page.evaluate(() => {
        const box = (selector) => document.querySelector(selector).getBoundingClientRect();
        const layout = getComputedStyle(document.querySelector(".full-layout"));
        return {
          radius: getComputedStyle(document.querySelector(".player-window")).borderTopLeftRadius,
          header: box(".window-header").height,
          bar: box(".control-bar").height,
          play: box(".control-bar .primary-control").width,
          columns: layout.gridTemplateColumns.split(" ").length,
          artworkAboveText: box(".artwork-frame").bottom <= box(".track-copy").top,
        };
      });
      const expected = narrow
        ? { radius: "26px", header: 58, bar: 96, play: 64, columns: 1, artworkAboveText: true }
        : { radius: "34px", header: 62, bar: 108, play: 78, columns: 2, artworkAboveText: false };
      assert.deepEqual(actual, expected, `${width} x ${height}`);
    }
  });

  it("with a section open the artwork column is gone and the card is centred at up to 560 px", async () => {
    const page = await open(FULL);
    await page.locator(".top-nav-item", { hasText: "LIKES" }).click();
    await page.locator(".likes-card").waitFor();
    await page.waitForTimeout(400); // the underline's own transition
    const actual = await page.evaluate(() => {
      const card = document.querySelector(".likes-card").getBoundingClientRect();
      return {
        art: document.querySelectorAll(".art-column").length,
        width: card.width,
        centre: Math.round(card.left + card.width / 2),
        active: getComputedStyle(document.querySelector(".top-nav-item.active"), "::after").opacity,
      };
    });
    assert.deepEqual(actual, { art: 0, width: 560, centre: 360, active: "0.72" });
    await expectStyles(page, {
      ".likes-card": {
        "border-top-left-radius": "18px",
        "border-top-color": "rgba(212, 168, 79, 0.16)",
      },
      ".top-nav-item.active": { color: "rgb(242, 209, 137)" },
    });
  });

  it("compact window: compact rules win over narrow ones, the header is out of reach", async () => {
    const page = await open(COMPACT, { compact: true });
    await expectStyles(page, {
      ".player-window": { "border-top-left-radius": "24px" },
      ".window-header": { boxHeight: "0px", visibility: "hidden" },
      ".compact-layout": {
        "column-gap": "14px",
        "padding-top": "16px",
        "padding-left": "22px",
      },
      ".compact-control": { boxWidth: "52px" },
      ".compact-waveform": { boxWidth: "116px", boxHeight: "42px" },
      ".eyebrow": { "font-size": "10px", "border-top-width": "0px", "padding-left": "0px" },
      ".compact-copy h1": { "font-size": "18px", "margin-top": "7px" },
      ".compact-copy p": { "font-size": "13px", color: "rgb(154, 149, 140)", "margin-top": "4px" },
      ".compact-volume input": { boxWidth: "92px" },
      ".compact-expand-button": {
        boxHeight: "22px",
        "font-size": "8px",
        "font-weight": "820",
        opacity: "0.72",
      },
    });
    const columns = await page.evaluate(
      () => getComputedStyle(document.querySelector(".compact-layout")).gridTemplateColumns,
    );
    assert.match(columns, /^64px [\d.]+px 120px$/);
    const corners = await page.evaluate(() => {
      const layout = document.querySelector(".compact-layout").getBoundingClientRect();
      const full = document.querySelector(".compact-expand-button").getBoundingClientRect();
      const volume = document.querySelector(".compact-volume").getBoundingClientRect();
      const hit = (selector) => {
        const box = document.querySelector(selector).getBoundingClientRect();
        const under = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return under !== null && under.closest(selector) !== null;
      };
      return {
        fullTop: full.top - layout.top,
        fullRight: layout.right - full.right,
        volumeRight: layout.right - volume.right,
        volumeBottom: layout.bottom - volume.bottom,
        headerReachable: hit(".mode-button") || hit(".traffic.red") || hit(".top-nav-item"),
      };
    });
    assert.deepEqual(corners, {
      fullTop: 12,
      fullRight: 14,
      volumeRight: 18,
      volumeBottom: 14,
      headerReachable: false,
    });
  });

  describe("title marquee", () => {
    // 31 narrow letters: long enough for the long-title class, short enough to fit.
    const FITTING = "Il il il il il il il il il il i";
    const OVERFLOWING = "Wandering Through the Amber Hours of a Velvet Night";

    /** The title line's offset from its block at a point of the marquee's cycle. */
    async function offsetAt(page, fraction) {
      return page.evaluate((fraction) => {
        const line = document.querySelector(".track-copy h1 > span");
        const [animation] = line.getAnimations();
        if (!animation) return { animated: false, offset: 0 };
        animation.pause();
        animation.currentTime = animation.effect.getComputedTiming().duration * fraction;
        const block = line.parentElement.getBoundingClientRect();
        const box = line.getBoundingClientRect();
        return {
          animated: true,
          name: animation.animationName,
          duration: animation.effect.getComputedTiming().duration,
          offset: box.left - block.left,
          endGap: block.right - box.right,
          blockWidth: block.width,
          lineWidth: box.width,
        };
      }, fraction);
    }

    it("a long title that fits rests; one that overflows rests, travels until 74 % and rests at its end", async () => {
      await setNowPlaying(FITTING);
      let page = await open(FULL);
      await page.locator(".track-copy.is-long-title").waitFor();
      for (const fraction of [0, 0.5, 0.74, 0.95]) {
        const at = await offsetAt(page, fraction);
        assert.equal(at.animated, true);
        assert.ok(Math.abs(at.offset) < 0.5, `fitting line at ${fraction}: ${at.offset}`);
      }

      await setNowPlaying(OVERFLOWING);
      page = await open(FULL);
      await page.locator(".track-copy.is-long-title").waitFor();
      const start = await offsetAt(page, 0.16);
      assert.equal(start.name, "title-marquee");
      assert.equal(start.duration, 15000);
      assert.ok(Math.abs(start.offset) < 0.5, `resting at 16 %: ${start.offset}`);
      assert.ok(start.lineWidth > start.blockWidth, "the test title overflows its block");
      const moving = await offsetAt(page, 0.45);
      assert.ok(moving.offset < 0, "moving left half-way");
      for (const fraction of [0.74, 0.99]) {
        const end = await offsetAt(page, fraction);
        // Its end shows with the 72 px of space after it.
        const expected = start.blockWidth - start.lineWidth - 72;
        assert.ok(
          Math.abs(end.offset - expected) < 0.5,
          `at ${fraction}: ${end.offset} != ${expected}`,
        );
        assert.ok(
          Math.abs(end.endGap - 72) < 0.5,
          `space after the end at ${fraction}: ${end.endGap}`,
        );
      }
    });

    it("with reduced motion the lines and the loading pulses rest", async () => {
      await setNowPlaying(
        "Wandering Through the Amber Hours of a Velvet Night — a very long session title",
      );
      const page = await open(FULL, { reducedMotion: "reduce" });
      await page.locator(".track-copy.is-very-long-title").waitFor();
      const rest = await page.evaluate(() => {
        const line = document.querySelector(".track-copy h1 > span");
        const pulse = document.createElement("span");
        pulse.className = "loading-pulse";
        document.body.append(pulse);
        return {
          line: line.getAnimations().length,
          pulse: getComputedStyle(pulse).animationName,
          spinner: (() => {
            const spinner = document.createElement("span");
            spinner.className = "spinner";
            document.body.append(spinner);
            return getComputedStyle(spinner).animationName;
          })(),
        };
      });
      assert.deepEqual(rest, { line: 0, pulse: "none", spinner: "spin" });
    });
  });
});
