// What the web suite's tests share: the page under test and the programs it is
// checked against (textdice-roll, form_table), read from the environment that
// scripts/test-web.sh sets; and what a user does on the page.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { WAIT_MS, waitFor } from "./browsers.mjs";

export { WAIT_MS, close, darkScheme, launch, waitFor } from "./browsers.mjs";

function required(name) {
    const value = process.env[name];
    if (!value) {
        throw new Error(`set ${name} (scripts/test-web.sh does)`);
    }
    return value;
}

export const PAGE = resolve(required("TEXTDICE_PAGE"));
export const PAGE_URL = pathToFileURL(PAGE).href;
// The edition for hosting, which the build leaves beside the page.
export const SITE = join(dirname(PAGE), "site");
const ROLLER = required("TEXTDICE_ROLL");
const FORM_TABLE = required("TEXTDICE_FORM_TABLE");
export const SCREENSHOTS = resolve(required("TEXTDICE_SCREENSHOTS"));
export const DATA = join(dirname(fileURLToPath(import.meta.url)), "..", "data");
// Which browsers to run in: all three unless TEXTDICE_BROWSERS names fewer.
export const BROWSERS = (process.env.TEXTDICE_BROWSERS || "chromium firefox webkit").split(/\s+/).filter(Boolean);

// The window's controls as the form table has them, by name, with the window
// itself as Form1: kind, pixel box at 96 dpi, tab index and click.
export const TABLE = (() => {
    const table = {};
    for (const line of execFileSync(FORM_TABLE, { encoding: "utf8" }).trim().split("\n")) {
        const [name, kind, left, top, width, height, tab, click] = line.split(" ");
        table[name] = { kind, box: [left, top, width, height].map(Number), tab: Number(tab), click };
    }
    return table;
})();
export const CONTROLS = Object.keys(TABLE).filter((name) => TABLE[name].kind !== "window");
export const ROLL_BUTTONS = CONTROLS.filter((name) => TABLE[name].kind === "button" && TABLE[name].click !== "end");
export const END_BUTTON = CONTROLS.find((name) => TABLE[name].click === "end");
export const FOCUSABLE = CONTROLS.filter((name) => TABLE[name].kind !== "label").sort(
    (a, b) => TABLE[a].tab - TABLE[b].tab);

const rolled = new Map();
// textdice-roll's line for the kind and text: what Text2 must show.
export function rollerLine(kind, text) {
    const key = `${kind}\n${text}`;
    if (!rolled.has(key)) {
        const result = spawnSync(ROLLER, [kind, text], { encoding: "utf8" });
        if (result.status !== 0 && result.status !== 1) {
            throw new Error(`textdice-roll ${kind} failed: ${result.stderr}`);
        }
        rolled.set(key, result.stdout.replace(/\n$/, ""));
    }
    return rolled.get(key);
}

export function rollerVersion() {
    // The first line, "textdice-roll (textdice) VERSION"; copyright and licence follow.
    return execFileSync(ROLLER, ["--version"], { encoding: "utf8" }).split("\n")[0].split(" ").pop();
}

// The address fragment of a roll, as the page writes it and a program may.
export const linkOf = (kind, text) => `#${new URLSearchParams({ kind, text })}`;

export function dataLines(name) {
    return readFileSync(join(DATA, name), "utf8").replace(/\n$/, "").split("\n");
}

export async function ready(page) {
    return page.evaluate(() => ["textdice-ready", "textdice-log"].every((mark) => performance.getEntriesByName(mark).length > 0));
}

// Loads the page and waits for the engine.
export async function open(page, url = PAGE_URL) {
    await page.goto(url, { timeout: WAIT_MS });
    await waitFor(() => ready(page), "the engine to be ready");
}

// puppeteer's viewport for one of the suite's: phones with touch have a pixel
// ratio of 3.
export function viewportOptions(browserName, viewport) {
    return {
        width: viewport.width,
        height: viewport.height,
        deviceScaleFactor: viewport.scale ?? (viewport.touch ? 3 : 1),
        isMobile: viewport.touch,
        // Firefox cannot emulate touch over BiDi: its phones are clicked.
        hasTouch: viewport.touch && browserName === "chromium",
    };
}

// Sets the viewport, or skips the test t where the browser's window cannot
// take that size; returns whether it was set.
export async function setViewportOrSkip(t, page, browserName, viewport) {
    try {
        await page.setViewport(viewportOptions(browserName, viewport));
        return true;
    } catch (error) {
        if (!error.unreachableViewport) {
            throw error;
        }
        t.skip(error.message);
        return false;
    }
}

export const value = (page, id) => page.$eval(`#${id}`, (element) => element.value);
export const active = (page) => page.evaluate(() => document.activeElement.id);

// The centre of an element in CSS pixels of the viewport, scrolled into view.
export async function centre(page, id) {
    await page.$eval(`#${id}`, (element) => element.scrollIntoView({ block: "center" }));
    const box = await page.$eval(`#${id}`, (element) => {
        const rect = element.getBoundingClientRect();
        return [rect.left, rect.top, rect.width, rect.height];
    });
    return { x: box[0] + box[2] / 2, y: box[1] + box[3] / 2 };
}

// A tap where the page has touch, else a click, at the element's centre.
export async function tap(page, id, touch = false) {
    const { x, y } = await centre(page, id);
    if (touch) {
        await page.touchscreen.tap(x, y);
    } else {
        await page.mouse.click(x, y);
    }
}

// Clears the box and types text as keys (a character that no key makes goes
// in as an input method commits it).
// Typed keys go to the window that has the keyboard, which a browser just
// started may not have yet: a text that did not arrive whole is typed again,
// within the one deadline.
export async function typeInto(page, id, text) {
    const attempts = 3;
    for (let attempt = 1; ; ++attempt) {
        await page.$eval(`#${id}`, (element) => element.focus());
        await page.$eval(`#${id}`, (element) => element.select());
        await page.keyboard.press("Backspace");
        await page.keyboard.type(text);
        try {
            await waitFor(async () => (await value(page, id)) === text, `${id} to hold ${JSON.stringify(text)}`,
                WAIT_MS / attempts);
            return;
        } catch (error) {
            if (attempt === attempts) {
                throw new Error(`${error.message}; it holds ${JSON.stringify(await value(page, id))}`);
            }
        }
    }
}

// Presses a button by "mouse", "touch", "space" or "enter" (with the focus on
// it) and returns Text2's new text; Text2 first gets a mark, so that the
// press shows as the mark replaced.
export async function press(page, button, how) {
    await page.$eval("#Text2", (element) => { element.value = "-"; });
    if (how === "mouse" || how === "touch") {
        await tap(page, button, how === "touch");
    } else {
        await page.$eval(`#${button}`, (element) => element.focus());
        await page.keyboard.press(how === "space" ? " " : "Enter");
    }
    return waitFor(async () => {
        const shown = await value(page, "Text2");
        return shown !== "-" && shown;
    }, `${button} (${how}) to change Text2`);
}

export function screenshotPath(name) {
    mkdirSync(SCREENSHOTS, { recursive: true });
    return join(SCREENSHOTS, name);
}

// Lines of figures for the note, tab-separated: what, where, measures.
export const figures = [];

// The desktop icon's picture (ui/textdice.xpm) as RGBA rows.
function xpmPixels() {
    const source = readFileSync(join(DATA, "..", "..", "ui", "textdice.xpm"), "utf8");
    const strings = [...source.matchAll(/"([^"]*)"/gu)].map((match) => match[1]);
    const [width, height, colourCount] = strings[0].split(/\s+/u).map(Number);
    const colours = new Map(strings.slice(1, 1 + colourCount).map((line) => {
        const colour = line.slice(2).trim().split(/\s+/u)[1];
        const rgba = colour === "None" ? [0, 0, 0, 0]
            : [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16)).concat(255);
        return [line[0], rgba];
    }));
    return strings.slice(1 + colourCount, 1 + colourCount + height).map((row) =>
        Array.from(row.slice(0, width), (key) => colours.get(key)));
}

// The first pixels ([x, y]) where RGBA data of side × side is not the
// desktop icon's picture, each of its pixels a square drawn side / 32 wide;
// its transparent pixels drawn as `transparent` (RGBA) where given.
export function iconMismatches(data, side, transparent = null) {
    const expected = xpmPixels().map((row) => row.map((pixel) => (transparent && pixel[3] === 0 ? transparent : pixel)));
    const scale = side / expected.length;
    const mismatched = [];
    for (let y = 0; y < side; ++y) {
        for (let x = 0; x < side; ++x) {
            const at = 4 * (y * side + x);
            if (Array.from(data.slice(at, at + 4)).join() !== expected[Math.floor(y / scale)][Math.floor(x / scale)].join()) {
                mismatched.push([x, y]);
            }
        }
    }
    return mismatched.slice(0, 3);
}
