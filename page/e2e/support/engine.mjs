// Which browser engine a run of the browser tests drives (VLM_E2E_ENGINE: chromium, the
// default, or webkitgtk, the engine the player itself runs its page in), and the page
// interface both engines share, so a test reads the same on either.
import { setTimeout as sleep } from "node:timers/promises";

const LABELS = { chromium: "Chromium", webkitgtk: "WebKitGTK" };

export function engineUnderTest() {
  const name = process.env.VLM_E2E_ENGINE ?? "chromium";
  if (!(name in LABELS)) {
    throw new Error(`VLM_E2E_ENGINE=${name}: expected one of ${Object.keys(LABELS).join(", ")}`);
  }
  return { name, label: LABELS[name] };
}

/** Finds elements in the page: by CSS selector, or buttons by their accessible name. */
export const FIND_ELEMENTS = (query) => {
  if (query.css) return [...document.querySelectorAll(query.css)];
  return [...document.querySelectorAll("button, [role=button]")].filter(
    (element) => (element.getAttribute("aria-label") ?? element.textContent).trim() === query.name,
  );
};

const describeQuery = (query) => (query.css ? `selector "${query.css}"` : `button "${query.name}"`);

/**
 * One element query on a page. `backend` is the engine's: count(query), texts(query),
 * attribute(query, name), click(query) (false when nothing matched), and `label`.
 */
class Locator {
  constructor(backend, query, page) {
    this.backend = backend;
    this.query = query;
    this.page = page;
  }

  first() {
    return this;
  }

  fail(message) {
    return new Error(`${this.backend.label}: ${message} (${describeQuery(this.query)})`);
  }

  /** Runs `read` until it answers non-null; fails naming the engine and the query. */
  async untilFound(read, timeout) {
    const limit = timeout ?? this.page.defaultTimeout;
    const deadline = Date.now() + limit;
    for (;;) {
      const value = await read();
      if (value !== null && value !== undefined) return value;
      if (Date.now() > deadline) throw this.fail(`no element found within ${limit} ms`);
      await sleep(100);
    }
  }

  count() {
    return this.backend.count(this.query);
  }

  allTextContents() {
    return this.backend.texts(this.query);
  }

  waitFor({ timeout } = {}) {
    return this.untilFound(async () => ((await this.count()) > 0 ? true : null), timeout);
  }

  textContent({ timeout } = {}) {
    return this.untilFound(async () => (await this.backend.texts(this.query))[0] ?? null, timeout);
  }

  async getAttribute(name, { timeout } = {}) {
    await this.waitFor({ timeout });
    return this.backend.attribute(this.query, name);
  }

  async click({ timeout } = {}) {
    await this.untilFound(async () => {
      try {
        return (await this.backend.click(this.query)) ? true : null;
      } catch (failure) {
        throw this.fail(`click failed: ${failure.message.split("\n")[0]}`);
      }
    }, timeout);
  }
}

/**
 * The page interface the tests use on both engines. `backend` adds to the element queries:
 * goto(url), reload(), evaluate(fn, arg), close().
 */
export class EnginePage {
  constructor(backend) {
    this.backend = backend;
    this.engine = backend.label;
    this.defaultTimeout = 15000;
  }

  setDefaultTimeout(ms) {
    this.defaultTimeout = ms;
  }

  locator(css) {
    return new Locator(this.backend, { css }, this);
  }

  getByRole(role, { name }) {
    if (role !== "button") throw new Error(`${this.engine}: only buttons are found by role`);
    return new Locator(this.backend, { name }, this);
  }

  goto(url) {
    return this.backend.goto(url);
  }

  reload() {
    return this.backend.reload();
  }

  async evaluate(fn, arg) {
    try {
      return await this.backend.evaluate(fn, arg);
    } catch (failure) {
      throw new Error(`${this.engine}: script failed in the page: ${failure.message}`);
    }
  }

  waitForTimeout(ms) {
    return sleep(ms);
  }

  close() {
    return this.backend.close();
  }
}
