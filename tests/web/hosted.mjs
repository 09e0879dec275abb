// The edition for hosting, served from 127.0.0.1 by a small server of the
// test's own: its manifest and icons, installable where Chromium says so,
// rolling after a reload with the server gone, roll links there too, and a
// new release taken when one is published. Called by page.test.mjs for each
// browser.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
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

// Serves a folder as a static host does, "/" as its index.html.
async function serve(folder) {
    const server = createServer((request, response) => {
        const path = new URL(request.url, "http://host").pathname.replace(/^\/$/u, "/index.html");
        try {
            const body = readFileSync(join(folder, path));
            response.writeHead(200, { "Content-Type": TYPES[extname(path)] ?? "application/octet-stream" });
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

const generator = (page) => page.$eval('meta[name="generator"]', (element) => element.content);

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

        it("has a manifest with the window's name, in Japanese, and icons drawn by whole factors", () => {
            const manifest = JSON.parse(readFileSync(join(SITE, "manifest.webmanifest"), "utf8"));
            assert.equal(manifest.name, "ポルメナ");
            assert.equal(manifest.lang, "ja");
            assert.equal(manifest.display, "standalone");
            const base = new URL("https://example.org/dice/manifest.webmanifest");
            assert.ok(new URL(manifest.start_url, base).href.startsWith(new URL(".", base).href), manifest.start_url);
            assert.deepEqual(manifest.icons.map((icon) => icon.sizes).sort(), ["192x192", "512x512"]);
            for (const icon of manifest.icons) {
                const side = Number(icon.sizes.split("x")[0]);
                const pixels = execFileSync("convert", [join(SITE, icon.src), "-depth", "8", "rgba:-"]);
                assert.equal(pixels.length, side * side * 4, icon.src);
                assert.deepEqual(iconMismatches(pixels, side), [], `${icon.src} differs from the desktop icon`);
            }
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

        it("takes a new release once it is published", async () => {
            const page = await browser.newPage();
            await open(page, `${host.origin}/`);
            await controlled(page);
            const old = await generator(page);
            // A release's files differ at least in the version they name.
            for (const file of ["index.html", "sw.js"]) {
                const path = join(folder, file);
                writeFileSync(path, readFileSync(path, "utf8").replaceAll(old.split(" ")[1], "99.0.0"));
            }
            // One visit finds it; the browser may take a moment after the page
            // has loaded to look, so the page stays until the new worker has it.
            await open(page, `${host.origin}/`);
            await waitFor(() => page.evaluate(async () => (await caches.keys()).join() === "textdice-99.0.0"),
                "the new release's worker");
            await open(page, `${host.origin}/`);
            assert.equal(await generator(page), "textdice 99.0.0");
            assert.deepEqual(await page.evaluate(() => caches.keys()), ["textdice-99.0.0"]);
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
