// The browsers: Debian's Chromium over the DevTools protocol and Firefox ESR
// over WebDriver BiDi as puppeteer drives them, never one that puppeteer
// would download, and WebKitGTK over WebDriver (webkit.mjs); with a reader's
// settings (dark scheme, a minimum font size) where asked. And waits that
// always have a deadline. Shared by the web suite and the start-up benchmark.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { launchWebKit } from "./webkit.mjs";

export const WAIT_MS = 20000; // for one thing that the page must show
export const LAUNCH_MS = 90000; // for a browser to start on a busy machine

const EXECUTABLES = { chromium: "/usr/bin/chromium", firefox: "/usr/bin/firefox-esr" };

// Starts a browser. Options: dark (the system's scheme), minimumFontSize and
// defaultFontSize (CSS px, a reader's settings). Chromium takes the scheme per
// page (see darkScheme) and the font settings from its profile's preferences;
// Firefox takes them all as preferences.
export async function launch(name, { dark = false, minimumFontSize = 0, defaultFontSize = 0 } = {}) {
    if (name === "webkit") {
        return launchWebKit(LAUNCH_MS);
    }
    const profile = mkdtempSync(join(tmpdir(), `textdice-${name}-`));
    const options = { executablePath: EXECUTABLES[name], headless: true, timeout: LAUNCH_MS,
        protocolTimeout: LAUNCH_MS };
    if (name === "chromium") {
        const webprefs = {};
        if (minimumFontSize) {
            Object.assign(webprefs, { minimum_font_size: minimumFontSize, minimum_logical_font_size: minimumFontSize });
        }
        if (defaultFontSize) {
            webprefs.default_font_size = defaultFontSize;
        }
        mkdirSync(join(profile, "Default"));
        writeFileSync(join(profile, "Default", "Preferences"), JSON.stringify({ webkit: { webprefs } }));
        Object.assign(options, { browser: "chrome", userDataDir: profile, args: ["--no-sandbox",
            "--disable-background-networking", "--disable-component-update", "--no-first-run", "--disable-sync",
            "--disable-gpu", "--hide-scrollbars"] });
    } else {
        const prefs = {};
        for (const group of ["ja", "x-western", "x-unicode"]) {
            if (minimumFontSize) {
                prefs[`font.minimum-size.${group}`] = minimumFontSize;
            }
            if (defaultFontSize) {
                prefs[`font.size.variable.${group}`] = defaultFontSize;
            }
        }
        if (dark) {
            prefs["layout.css.prefers-color-scheme.content-override"] = 0; // 0: dark
        }
        Object.assign(options, { browser: "firefox", protocol: "webDriverBiDi", userDataDir: profile,
            extraPrefsFirefox: prefs });
    }
    const browser = await puppeteer.launch(options);
    browser.textdice = { name, dark, profile };
    return browser;
}

export async function close(browser) {
    await browser.close();
    // A closed Firefox's last processes may still write into its profile
    // (its storage, which the page's log uses): removal is retried a while.
    rmSync(browser.textdice.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
}

// Asks a Chromium page for the dark scheme (Firefox's browser has it from its
// preferences: its pages cannot be asked over BiDi).
export async function darkScheme(page, dark) {
    if (page.browser().textdice.name === "chromium") {
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: dark ? "dark" : "light" }]);
    }
}

// Waits until check() (run in node) gives something truthy, polling, and
// returns it; fails with what after the deadline.
export async function waitFor(check, what, ms = WAIT_MS) {
    const deadline = Date.now() + ms;
    for (;;) {
        const value = await check();
        if (value) {
            return value;
        }
        if (Date.now() > deadline) {
            throw new Error(`waited ${ms} ms for ${what}`);
        }
        await new Promise((done) => setTimeout(done, 25));
    }
}

