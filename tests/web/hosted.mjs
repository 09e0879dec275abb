// The edition for hosting, served from 127.0.0.1 by a small server of the
// test's own that answers "not modified" by time stamp alone, as the
// simplest hosts do: its manifest and icons, installable where Chromium says
// so, rolling after a reload with the server gone, roll links there too, and
// a new release taken when one is published, even with the old one's times
// and sizes. Called by page.test.mjs for each browser.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
    ROLL_BUTTONS, SITE, TABLE, close, iconMismatches, launch, linkOf, open, press, rollerLine, typeInto, value,
    waitFor,
} from "./harness.mjs";

const TYPES = { ".html": "text/html; charset=utf-8", ".webmanifest": "application/manifest+json",
    ".js": "text/javascript", ".png": "image/png" };

// A release's files carry its date's midnight as their time.
const RELEASE_TIME = new Date("2026-12-13T00:00:00Z");
const stamp = (folder) => {
    for (const file of readdirSync(folder)) {
        utimesSync(join(folder, file), RELEASE_TIME, RELEASE_TIME);
    }
};

// Serves a folder as a static host does, "/" as its index.html, with the
// file's time as its only validator: a request whose If-Modified-Since is
// that time is answered 304, whatever the bytes now are.
async function serve(folder) {
    const server = createServer((request, response) => {
        const path = new URL(request.url, "http://host").pathname.replace(/^\/$/u, "/index.html");
        try {
            const body = readFileSync(join(folder, path));
            const modified = statSync(join(folder, path)).mtime.toUTCString();
            if (request.headers["if-modified-since"] === modified) {
                response.writeHead(304, { "Last-Modified": modified });
                response.end();
                return;
            }
            response.writeHead(200, { "Content-Type": TYPES[extname(path)] ?? "application/octet-stream",
                "Last-Modified": modified });
            response.end(body);
        } catch {
            response.writeHead(404);
            response.end();
        }
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return { origin: `http://127.0.0.1:${server.address().port}`,
        async stop() {
            server.closeAllConnections();
            await new Promise((resolve) => server.close(resolve));
        } };
}


// Reloads until the page is one that its service worker controls.
async function controlled(page) {
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    return waitFor(async () => {
        if (await page.evaluate(() => navigator.serviceWorker.controller !== null)) {
            return true;
        }
        await open(page, await page.evaluate(() => location.href));
        return false;
    }, "a page that the service worker controls");
}

export function describeHosted(browserName) {
    describe(`${browserName}, the edition for hosting`, { timeout: 300000 }, () => {
        let browser;
        let folder;
        let host;
        before(async () => {
            folder = mkdtempSync(join(tmpdir(), "textdice-site-"));
            cpSync(SITE, folder, { recursive: true });
            stamp(folder);
            host = await serve(folder);
            browser = await launch(browserName);
        });
        after(async () => {
            if (browser) {
                await close(browser);
            }
            await host?.stop();
            rmSync(folder, { recursive: true, force: true });
        });

        it("has a manifest with the window's name, in Japanese, its colours, and icons drawn by whole factors", () => {
            const manifest = JSON.parse(readFileSync(join(SITE, "manifest.webmanifest"), "utf8"));
            assert.equal(manifest.name, "ポルメナ");
            assert.equal(manifest.lang, "ja");
            assert.equal(manifest.display, "standalone");
            // The light scheme's, as the page's theme-color names it.
            const theme = /<meta name="theme-color" content="([^"]+)" media="\(prefers-color-scheme: light\)">/u
                .exec(readFileSync(join(SITE, "index.html"), "utf8"))[1];
            assert.deepEqual([manifest.theme_color, manifest.background_color], [theme, theme]);
            const base = new URL("https://example.org/dice/manifest.webmanifest");
            assert.ok(new URL(manifest.start_url, base).href.startsWith(new URL(".", base).href), manifest.start_url);
            const plain = manifest.icons.filter((icon) => !icon.purpose || icon.purpose === "any");
            assert.deepEqual(plain.map((icon) => icon.sizes).sort(), ["192x192", "512x512"]);
            for (const icon of plain) {
                const side = Number(icon.sizes.split("x")[0]);
                const pixels = execFileSync("convert", [join(SITE, icon.src), "-depth", "8", "rgba:-"]);
                assert.equal(pixels.length, side * side * 4, icon.src);
                assert.deepEqual(iconMismatches(pixels, side), [], `${icon.src} differs from the desktop icon`);
            }
            // Maskable: the picture inside the circle that every mask keeps
            // (a radius of 40% of the side), on the background colour.
            const maskable = manifest.icons.filter((icon) => icon.purpose === "maskable");
            assert.deepEqual(maskable.map((icon) => icon.sizes), ["512x512"]);
            const file = join(SITE, maskable[0].src);
            const centred = (side) => execFileSync("convert", [file, "-crop",
                `${side}x${side}+${(512 - side) / 2}+${(512 - side) / 2}`, "-depth", "8", "rgba:-"]);
            const factors = Array.from({ length: 16 }, (_, i) => i + 1).filter((factor) =>
                iconMismatches(centred(32 * factor), 32 * factor, [255, 255, 255, 255]).length === 0);
            assert.equal(factors.length, 1, "the picture, centred, by a whole factor");
            assert.ok(32 * factors[0] * Math.SQRT2 <= 0.8 * 512, `the picture is ${32 * factors[0]} pixels`);
            const corners = execFileSync("convert", [file, "-crop", "1x1+0+0", "-depth", "8", "rgba:-"]);
            assert.deepEqual(Array.from(corners), [255, 255, 255, 255]);
        });

        it("rolls when served, and Chromium finds it installable", async () => {
            const page = await browser.newPage();
            await open(page, `${host.origin}/`);
            await typeInto(page, "Text1", "abcde");
            assert.equal(await press(page, ROLL_BUTTONS[0], "mouse"), rollerLine(TABLE[ROLL_BUTTONS[0]].click, "abcde"));
            await controlled(page);
            if (browserName === "chromium") {
                const session = await page.createCDPSession();
                const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
                await session.detach();
                assert.deepEqual(installabilityErrors, []);
            }
            await page.close();
        });

        it("takes a new release on the next visit, though its files have the old one's times and sizes", async () => {
            const page = await browser.newPage();
            await open(page, `${host.origin}/`);
            await controlled(page);
            const releaseOf = (target) => target.$eval('meta[name="textdice-release"]', (element) => element.content);
            const old = await releaseOf(page);
            assert.match(old, /^[0-9.]+-[0-9a-f]{16}$/u);
            assert.deepEqual(await page.evaluate(() => caches.keys()), [`textdice-${old}`]);
            // A release of the same date and size: the same name but for its
            // hash, and the files stamped with the same time.
            const next = old.replace(/[0-9a-f]{16}$/u, (hash) => hash.split("").reverse().join("").replace(/^./u,
                (digit) => (digit === "0" ? "1" : "0")));
            for (const file of ["index.html", "sw.js"]) {
                const path = join(folder, file);
                writeFileSync(path, readFileSync(path, "utf8").replaceAll(old, next));
            }
            stamp(folder);
            // One visit finds it; the page stays until the new worker has it.
            await open(page, `${host.origin}/`);
            await waitFor(() => page.evaluate(async (name) => (await caches.keys()).join() === name, `textdice-${next}`),
                "the new release's worker");
            await open(page, `${host.origin}/`);
            assert.equal(await releaseOf(page), next);
            await typeInto(page, "Text1", "abcde");
            assert.equal(await press(page, ROLL_BUTTONS[1], "mouse"), rollerLine(TABLE[ROLL_BUTTONS[1]].click, "abcde"));
            await page.close();
        });

        it("reloads and rolls with the server gone, links included", async () => {
            const page = await browser.newPage();
            await open(page, `${host.origin}/`);
            await controlled(page);
            const origin = host.origin;
            await host.stop();
            host = null;
            await open(page, `${origin}/`);
            await typeInto(page, "Text1", "ドラゴンの巣 3");
            assert.equal(await press(page, ROLL_BUTTONS[2], "mouse"), rollerLine(TABLE[ROLL_BUTTONS[2]].click, "ドラゴンの巣 3"));
            await page.goto("about:blank");
            await open(page, `${origin}/${linkOf("2D6", "\u{20BB7}abcd")}`);
            assert.equal(await value(page, "Text2"), rollerLine("2D6", "\u{20BB7}abcd"));
            await page.close();
        });
    });
}
