// Drives the page inside the running test build of the player through WebKitWebDriver: finds
// elements by CSS selector (optionally by their text), clicks them and reads the DOM. One
// WebDriver session at a time; its id is kept in a file, so every call of the command line
// below attaches to the same session. WebKit ends a session when the page's web process dies:
// the next command then opens another on the reloaded page.
//   node player-page.mjs open                         a session on the player's view
//   node player-page.mjs click SELECTOR [TEXT]        waits for the element, then clicks it
//   node player-page.mjs centre SELECTOR [TEXT]       "x y": the element's middle in the view, in
//                                                     CSS pixels (for a press from outside)
//   node player-page.mjs wait SELECTOR [TEXT]         until an element matches
//   node player-page.mjs wait-gone SELECTOR [TEXT]    until none matches
//   node player-page.mjs texts SELECTOR               each match's text, one a line
//   node player-page.mjs attribute SELECTOR NAME      the first match's attribute
//   node player-page.mjs property SELECTOR NAME       the first match's DOM property
//   node player-page.mjs wait-attribute SELECTOR NAME VALUE
//   node player-page.mjs set-value SELECTOR VALUE     an input's value, as typed (range too)
// TEXT matches an element whose trimmed text or aria-label equals it. --within SECONDS (before
// the command) changes the 10 s limit. Environment: VLM_PAGE_DRIVER (WebKitWebDriver's
// address), VLM_PAGE_SESSION (the session file).
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { setTimeout as sleep } from "node:timers/promises";

const require = createRequire(
  new URL("../../page/package.json", import.meta.url),
);
const { Session, WebDriver, Capabilities } = require("selenium-webdriver");
const { Executor, HttpClient } = require("selenium-webdriver/http");

const ENGINE = "WebKitGTK";
const DEFAULT_LIMIT_MS = 10000;

const describe = (selector, text) =>
  text === undefined ? selector : `${selector} reading "${text}"`;
const seconds = (ms) => `${Math.round(ms / 100) / 10} s`;

// Runs in the page: the elements matching a selector and, when given, a text.
const MATCHES = `
  const [selector, text] = arguments;
  return [...document.querySelectorAll(selector)].filter((element) =>
    text === null || element.textContent.trim() === text ||
    element.getAttribute("aria-label") === text);`;

const noAnswerBy = (deadline) =>
  sleep(Math.max(0, deadline - Date.now()), undefined, { ref: false }).then(
    () => {
      throw new Error("WebKitWebDriver did not answer");
    },
  );

export class PlayerPage {
  /** `reopen` answers a new driver when WebKit has ended the session. */
  constructor(driver, limitMs, reopen) {
    this.driver = driver;
    this.limitMs = limitMs;
    this.reopen = reopen;
  }

  fail(message) {
    return new Error(`${ENGINE}: ${message}`);
  }

  matches(selector, text) {
    return this.driver.executeScript(MATCHES, selector, text ?? null);
  }

  /** Asks `read` until it answers something other than null; fails with `what` at the limit. */
  async until(read, what) {
    const deadline = Date.now() + this.limitMs;
    let lastError;
    for (;;) {
      try {
        // A command WebKit never answers ends the wait soon after the limit (a read started
        // just before the limit still has two seconds to answer).
        const value = await Promise.race([
          read(),
          noAnswerBy(Math.max(deadline, Date.now() + 2000)),
        ]);
        if (value !== null && value !== undefined) return value;
      } catch (error) {
        lastError = error;
        if (error.name === "NoSuchSessionError") {
          try {
            this.driver = await this.reopen();
          } catch (reopening) {
            lastError = reopening;
          }
        }
      }
      if (Date.now() > deadline) {
        const cause = lastError
          ? ` (last error: ${lastError.message.split("\n")[0]})`
          : "";
        throw this.fail(`${what} within ${seconds(this.limitMs)}${cause}`);
      }
      await sleep(100);
    }
  }

  find(selector, text) {
    return this.until(
      async () => (await this.matches(selector, text))[0] ?? null,
      `no element ${describe(selector, text)} in the player's page`,
    );
  }

  /** Clicks the first match once it can be clicked (an element still moving into place may
   * refuse a click for a moment). */
  click(selector, text) {
    return this.until(
      async () => {
        const [element] = await this.matches(selector, text);
        if (!element) return null;
        await element.click();
        return true;
      },
      `no clickable element ${describe(selector, text)} in the player's page`,
    );
  }

  /** The middle of the first match, in CSS pixels from the view's top left corner. */
  async centre(selector, text) {
    const element = await this.find(selector, text);
    const { x, y, width, height } = await element.getRect();
    return [Math.round(x + width / 2), Math.round(y + height / 2)];
  }

  waitGone(selector, text) {
    return this.until(
      async () =>
        (await this.matches(selector, text)).length === 0 ? true : null,
      `the element ${describe(selector, text)} still in the player's page`,
    );
  }

  texts(selector) {
    return this.until(
      () =>
        this.driver.executeScript(
          `return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim());`,
          selector,
        ),
      "the player's page did not answer",
    );
  }

  async attribute(selector, name) {
    const element = await this.find(selector);
    return element.getAttribute(name);
  }

  async property(selector, name) {
    const element = await this.find(selector);
    return element.getProperty(name);
  }

  /** "NAME FRAME_RATE" of each animation running on the element ("-" where the engine has no rate). */
  async animations(selector) {
    const element = await this.find(selector);
    return this.driver.executeScript(
      `return arguments[0].getAnimations().map((animation) =>
         animation.animationName + " " + (animation.frameRate ?? "-"));`,
      element,
    );
  }

  waitAttribute(selector, name, value) {
    let seen = null;
    return this.until(async () => {
      const [element] = await this.matches(selector);
      seen = element ? await element.getAttribute(name) : null;
      return seen === value ? true : null;
    }, `no element ${selector} with ${name}="${value}" in the player's page`).catch(
      (error) => {
        throw new Error(
          `${error.message}; last seen: ${seen === null ? "none" : `"${seen}"`}`,
        );
      },
    );
  }

  /** Sets an input's value the way a listener's input would, so the page hears it. */
  async setValue(selector, value) {
    const element = await this.find(selector);
    await this.driver.executeScript(
      `const [element, value] = arguments;
       const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
       setter.call(element, value);
       element.dispatchEvent(new Event("input", { bubbles: true }));
       element.dispatchEvent(new Event("change", { bubbles: true }));`,
      element,
      String(value),
    );
  }
}

const executorFor = (address) => new Executor(new HttpClient(address));

/** A new session on the player's view, its id kept in `sessionFile`. A target that never
 * grants one (a process that replaced itself with a build without automation) leaves
 * WebKitWebDriver's answer pending: that ends at the limit too. */
async function createSession(address, sessionFile, limitMs) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    try {
      const driver = WebDriver.createSession(
        executorFor(address),
        new Capabilities(),
      );
      const session = await Promise.race([
        driver.getSession(),
        noAnswerBy(Math.max(deadline, Date.now() + 2000)),
      ]);
      writeFileSync(sessionFile, session.getId());
      return driver;
    } catch (error) {
      if (Date.now() > deadline) {
        throw new Error(
          `${ENGINE}: no WebDriver session on the player at ${address}: ${error.message}`,
        );
      }
      await sleep(200);
    }
  }
}

/** Opens a session on the player's view and waits until its page shows the player. */
export async function openPlayerPage(
  address,
  sessionFile,
  limitMs = DEFAULT_LIMIT_MS,
) {
  const reopen = () => createSession(address, sessionFile, limitMs);
  const driver = await createSession(
    address,
    sessionFile,
    Math.max(limitMs, 30000),
  );
  const page = new PlayerPage(driver, limitMs, reopen);
  await page.find("#root > *");
  return page;
}

/** Attaches to the session `openPlayerPage` opened (or opens another where it ended). */
export function attachPlayerPage(
  address,
  sessionFile,
  limitMs = DEFAULT_LIMIT_MS,
) {
  let id;
  try {
    id = readFileSync(sessionFile, "utf8").trim();
  } catch {
    throw new Error(
      `${ENGINE}: no session file ${sessionFile}; open a session first`,
    );
  }
  const driver = new WebDriver(
    new Session(id, new Capabilities()),
    executorFor(address),
  );
  return new PlayerPage(driver, limitMs, () =>
    createSession(address, sessionFile, limitMs),
  );
}

async function main(argv) {
  let limitMs = DEFAULT_LIMIT_MS;
  if (argv[0] === "--within") {
    limitMs = Number(argv[1]) * 1000;
    argv = argv.slice(2);
  }
  const address = process.env.VLM_PAGE_DRIVER;
  const sessionFile = process.env.VLM_PAGE_SESSION;
  if (!address || !sessionFile)
    throw new Error("set VLM_PAGE_DRIVER and VLM_PAGE_SESSION");
  const [command, ...args] = argv;
  if (command === "open") {
    await openPlayerPage(address, sessionFile, limitMs);
    return;
  }
  const page = attachPlayerPage(address, sessionFile, limitMs);
  const print = (lines) => lines.length && console.log(lines.join("\n"));
  switch (command) {
    case "click":
      return void (await page.click(args[0], args[1]));
    case "centre":
      return print([(await page.centre(args[0], args[1])).join(" ")]);
    case "wait":
      return void (await page.find(args[0], args[1]));
    case "wait-gone":
      return void (await page.waitGone(args[0], args[1]));
    case "texts":
      return print(await page.texts(args[0]));
    case "attribute":
      return print([(await page.attribute(args[0], args[1])) ?? ""]);
    case "property":
      return print([String(await page.property(args[0], args[1]))]);
    case "animations":
      return print(await page.animations(args[0]));
    case "wait-attribute":
      return void (await page.waitAttribute(args[0], args[1], args[2]));
    case "set-value":
      return void (await page.setValue(args[0], args[1]));
    default:
      throw new Error(`unknown command ${command ?? "(none)"}`);
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(error.message);
    process.exit(1);
  });
}
