// WebKit, the engine of every browser on an iPhone, as Debian has it:
// WebKitGTK's MiniBrowser in a virtual X server, driven by WebKitWebDriver
// over WebDriver. A small client gives the suite the part of puppeteer's
// Browser and Page that it uses; what WebDriver cannot do (touch, events of
// the page, scripts before the page's own, emulated media) is left to the
// other browsers.
import { spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const DRIVER = "/usr/bin/WebKitWebDriver";
const BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const KEYS = { Enter: "\uE007", Tab: "\uE004", Backspace: "\uE003", " ": " " };

// A port that nothing listens on now (WebKitWebDriver wants a number).
async function freePort() {
    const server = createServer();
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const { port } = server.address();
    await new Promise((resolve) => server.close(resolve));
    return port;
}

// A D-Bus session from which nothing can be started (tests/data): a
// desktop's bus, or one that GLib starts on the X server where there is none,
// would start a portal that mounts a file system in the profile.
const BUS_CONFIG = fileURLToPath(new URL("../data/dbus-session.conf", import.meta.url));

// Stops a process that we started and waits for it to end (SIGKILL after the deadline).
async function stop(child, deadline) {
    if (child.exitCode !== null || child.signalCode !== null) {
        return;
    }
    const ended = once(child, "exit");
    child.kill();
    const timer = setTimeout(() => child.kill("SIGKILL"), deadline);
    await ended;
    clearTimeout(timer);
}

// Reads a line that a child writes on the given stream, within the deadline.
function firstLine(child, stream, what, deadline) {
    return new Promise((resolve, reject) => {
        let text = "";
        const timer = setTimeout(() => reject(new Error(`${what} did not start`)), deadline);
        stream.on("data", (chunk) => {
            text += chunk;
            if (text.includes("\n")) {
                clearTimeout(timer);
                resolve(text.split("\n")[0].trim());
            }
        });
        child.on("exit", () => reject(new Error(`${what} ended`)));
    });
}

// The private bus; returns its address. The process is in
// processes as soon as it starts, so that a failure later stops it.
async function startBus(processes, deadline) {
    const bus = spawn("dbus-daemon", [`--config-file=${BUS_CONFIG}`, "--nofork", "--print-address=1"],
        { stdio: ["ignore", "pipe", "ignore"] });
    processes.push(bus);
    return firstLine(bus, bus.stdout, "dbus-daemon", deadline);
}

// Xvfb on a display that it picks itself, with openbox, so that each window
// takes the keyboard when WebDriver switches to it.
async function startX(processes, deadline) {
    const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
        { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    processes.push(x);
    const display = `:${await firstLine(x, x.stdio[3], "Xvfb", deadline)}`;
    const env = { ...process.env, DISPLAY: display };
    processes.push(spawn("openbox", [], { stdio: "ignore", env }));
    const start = Date.now();
    while (!/window id/u.test(spawnSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env, encoding: "utf8" }).stdout)) {
        if (Date.now() - start > deadline) {
            throw new Error("openbox did not start");
        }
        await new Promise((done) => setTimeout(done, 100));
    }
    return display;
}

class WebDriver {
    constructor(base) {
        this.base = base;
    }

    async call(method, path, body) {
        const response = await fetch(`${this.base}${path}`, { method,
            headers: { "Content-Type": "application/json" }, body: body === undefined ? undefined : JSON.stringify(body) });
        const { value } = await response.json();
        if (!response.ok) {
            throw new Error(`WebDriver ${method} ${path}: ${value?.error} ${value?.message}`);
        }
        return value;
    }
}

// Runs fn(...args) in the page, awaited, and returns its JSON value.
function script(fn, args) {
    return [`const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn}).apply(null, arguments[0]))
            .then((value) => done({ value: value === undefined ? null : value }),
                  (error) => done({ error: String(error && error.stack || error) }));`, [args]];
}

class Page {
    constructor(browser, handle) {
        this.browserObject = browser;
        this.handle = handle;
        this.keyboard = {
            press: (key) => this.keys([key]),
            down: (key) => this.actions([{ type: "key", id: "keys", actions: [{ type: "keyDown", value: KEYS[key] ?? key }] }]),
            up: (key) => this.actions([{ type: "key", id: "keys", actions: [{ type: "keyUp", value: KEYS[key] ?? key }] }]),
            type: (text) => this.typeText(text),
        };
        this.mouse = {
            click: (x, y) => this.actions([{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
                actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" },
                    { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }]),
        };
    }

    browser() {
        return this.browserObject;
    }

    async driver() {
        await this.browserObject.switchTo(this.handle);
        return this.browserObject.driver;
    }

    async keys(keys) {
        await this.actions([{ type: "key", id: "keys",
            actions: keys.flatMap((key) => [{ type: "keyDown", value: KEYS[key] ?? key }, { type: "keyUp", value: KEYS[key] ?? key }]) }]);
    }

    // Text typed into the focused element as WebDriver sends keys to an
    // element, delivered to it whichever window has the X keyboard; a
    // character above U+FFFF, which that cannot send, as a key action.
    async typeText(text) {
        const driver = await this.driver();
        const element = Object.values(await driver.call("GET", "/element/active"))[0];
        for (const run of text.match(/[\u{10000}-\u{10FFFF}]|[^\u{10000}-\u{10FFFF}]+/gu) ?? []) {
            if (run.codePointAt(0) > 0xFFFF) {
                await this.keys([run]);
            } else {
                await driver.call("POST", `/element/${element}/value`, { text: run });
            }
        }
    }

    async actions(actions) {
        const driver = await this.driver();
        await driver.call("POST", "/actions", { actions });
        await driver.call("DELETE", "/actions");
    }

    async goto(url) {
        await (await this.driver()).call("POST", "/url", { url });
    }

    async evaluate(fn, ...args) {
        const driver = await this.driver();
        if (typeof fn === "string") { // a script's source, run as the page's own
            return driver.call("POST", "/execute/sync", { script: `const element = document.createElement("script");
                element.textContent = arguments[0]; document.head.append(element); element.remove();`, args: [fn] });
        }
        const [source, scriptArgs] = script(fn, args);
        const result = await driver.call("POST", "/execute/async", { script: source, args: scriptArgs });
        if (result.error) {
            throw new Error(result.error);
        }
        return result.value;
    }

    $eval(selector, fn, ...args) {
        return this.evaluateOn(selector, fn, args, false);
    }

    $$eval(selector, fn, ...args) {
        return this.evaluateOn(selector, fn, args, true);
    }

    // fn(element or elements, ...args) in the page.
    async evaluateOn(selector, fn, args, all) {
        const driver = await this.driver();
        const source = `const done = arguments[arguments.length - 1];
            const [selector, all, args] = arguments;
            Promise.resolve().then(() => {
                const found = all ? Array.from(document.querySelectorAll(selector)) : document.querySelector(selector);
                if (!found) { throw new Error("no element " + selector); }
                return (${fn})(found, ...args);
            }).then((value) => done({ value: value === undefined ? null : value }),
                    (error) => done({ error: String(error && error.stack || error) }));`;
        const result = await driver.call("POST", "/execute/async", { script: source, args: [selector, all, args] });
        if (result.error) {
            throw new Error(result.error);
        }
        return result.value;
    }

    async $(selector) {
        return (await this.evaluate((wanted) => document.querySelector(wanted) !== null, selector)) ? { selector } : null;
    }

    title() {
        return this.evaluate(() => document.title);
    }

    // The window's outer size set so that the page's viewport is the one
    // asked; fails, with unreachableViewport set, where the window cannot be
    // that small (MiniBrowser's is some 450 px wide at least).
    async setViewport({ width, height }) {
        const driver = await this.driver();
        let rect = { width, height };
        let inner = [];
        for (let i = 0; i < 3; ++i) {
            await driver.call("POST", "/window/rect", rect);
            inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
            if (inner[0] === width && inner[1] === height) {
                return;
            }
            rect = { width: rect.width + width - inner[0], height: rect.height + height - inner[1] };
        }
        throw Object.assign(new Error(`MiniBrowser's page is ${inner.join("×")}, not ${width}×${height}`),
            { unreachableViewport: true });
    }

    async screenshot({ path }) {
        writeFileSync(path, Buffer.from(await (await this.driver()).call("GET", "/screenshot"), "base64"));
    }

    // The session's last window stays (the session ends with it), blank, for
    // the next newPage.
    async close() {
        const driver = await this.driver();
        this.browserObject.opened.delete(this.handle);
        if ((await driver.call("GET", "/window/handles")).length === 1) {
            await this.goto("about:blank");
            return;
        }
        await driver.call("DELETE", "/window");
        this.browserObject.current = null;
    }

    // Page events are not WebDriver's: nothing is reported.
    on() {}
    removeAllListeners() {}
}

class Browser {
    constructor(driver, processes, profile) {
        this.driver = driver;
        this.processes = processes;
        this.current = null;
        this.opened = new Map();
        this.textdice = { name: "webkit", dark: false, profile };
    }

    async switchTo(handle) {
        if (this.current !== handle) {
            await this.driver.call("POST", "/window", { handle });
            this.current = handle;
        }
    }

    pageOf(handle) {
        if (!this.opened.has(handle)) {
            this.opened.set(handle, new Page(this, handle));
        }
        return this.opened.get(handle);
    }

    // The first page is the session's own window; others are new windows.
    async newPage() {
        const handles = await this.driver.call("GET", "/window/handles");
        const unused = handles.find((handle) => !this.opened.has(handle));
        if (unused) {
            return this.pageOf(unused);
        }
        if (!handles.includes(this.current)) { // a new window opens beside an open one
            this.current = null;
            await this.switchTo(handles[0]);
        }
        const { handle } = await this.driver.call("POST", "/window/new", { type: "window" });
        return this.pageOf(handle);
    }

    async pages() {
        const handles = await this.driver.call("GET", "/window/handles");
        return handles.map((handle) => this.pageOf(handle));
    }

    // Ends the session, then stops the driver, the bus and the X server, the
    // last started first, each waited for, so that the profile can go.
    async close() {
        await this.driver.call("DELETE", "").catch(() => {});
        await stopAll(this.processes);
    }
}

async function stopAll(processes) {
    for (const child of processes.toReversed()) {
        await stop(child, 10000);
    }
}

// Starts Xvfb, a D-Bus session, WebKitWebDriver and a WebDriver session of
// MiniBrowser, with all that they write in a fresh profile.
export async function launchWebKit(deadline) {
    const profile = mkdtempSync(join(tmpdir(), "textdice-webkit-"));
    const processes = [];
    try {
        const display = await startX(processes, deadline);
        const bus = await startBus(processes, deadline);
        const runtime = join(profile, "runtime");
        mkdirSync(runtime, { mode: 0o700 });
        const port = await freePort();
        processes.push(spawn(DRIVER, [`--port=${port}`], { stdio: "ignore", env: { ...process.env, DISPLAY: display,
            DBUS_SESSION_BUS_ADDRESS: bus, XDG_RUNTIME_DIR: runtime, XDG_DATA_HOME: profile, XDG_CACHE_HOME: profile } }));
        const base = `http://127.0.0.1:${port}`;
        const start = Date.now();
        for (;;) {
            try {
                if ((await (await fetch(`${base}/status`)).json()).value.ready) {
                    break;
                }
            } catch {
                // not listening yet
            }
            if (Date.now() - start > deadline) {
                throw new Error("WebKitWebDriver did not start");
            }
            await new Promise((done) => setTimeout(done, 100));
        }
        const { sessionId } = await new WebDriver(base).call("POST", "/session", { capabilities: { alwaysMatch: {
            "webkitgtk:browserOptions": { binary: BROWSER, args: ["--automation"] } } } });
        return new Browser(new WebDriver(`${base}/session/${sessionId}`), processes, profile);
    } catch (error) {
        await stopAll(processes);
        rmSync(profile, { recursive: true, force: true });
        throw error;
    }
}
