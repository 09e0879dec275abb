// The installed npm package in Chromium, Firefox and WebKit, imported by a page as a
// plain ES module from a local server, under a policy that allows WebAssembly
// but no eval and no request beyond the module's own files: every recorded
// seed and kind, a text too short, and the TypeErrors, as in node.
// TEXTDICE_PACKAGE names the installed package's folder; TEXTDICE_DATA
// tests/data; TEXTDICE_BROWSERS may name fewer browsers.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { basename, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { close, launch, waitFor } from "../web/browsers.mjs";
import { recordedRolls, required } from "./recorded.mjs";

const PACKAGE = required("TEXTDICE_PACKAGE");
const DATA = required("TEXTDICE_DATA");
const BROWSERS = (process.env.TEXTDICE_BROWSERS || "chromium firefox webkit").split(/\s+/).filter(Boolean);

// The page: a script that imports the package and hands it to the test (and
// an empty icon, so that the browser asks for none).
const FILES = {
    "/": ["text/html", '<!doctype html><meta charset="utf-8"><title>textdice</title><link rel="icon" href="data:,"><script type="module" src="main.js"></script>'],
    "/main.js": ["text/javascript", 'import * as textdice from "./textdice.js";\nwindow.textdice = textdice;\n'],
};
const POLICY = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; img-src data:";

function serve(request, response) {
    const path = new URL(request.url, "http://localhost").pathname;
    let file = FILES[path];
    if (!file && path.endsWith(".js") && path === `/${basename(path)}`) {
        try {
            file = ["text/javascript", readFileSync(join(PACKAGE, basename(path)))];
        } catch {
            // not one of the package's files
        }
    }
    if (!file) {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, { "content-type": file[0], "content-security-policy": POLICY }).end(file[1]);
}

describe("the npm package in browsers", () => {
    let server;
    let url;
    before(async () => {
        server = createServer(serve);
        await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
        url = `http://127.0.0.1:${server.address().port}/`;
    });
    after(() => server?.close());

    for (const name of BROWSERS) {
        describe(name, () => {
            let browser;
            let page;
            const problems = [];
            before(async () => {
                browser = await launch(name);
                page = await browser.newPage();
                page.on("pageerror", (error) => problems.push(error.message));
                page.on("console", (message) => problems.push(message.text()));
                await page.goto(url);
                // Polled from node: WebKit's driver has no waitForFunction.
                await waitFor(() => page.evaluate(() => window.textdice !== undefined), "the module to load")
                    .catch((error) => assert.fail(`the module did not load: ${problems.join("; ") || error.message}`));
            });
            after(async () => {
                if (browser) {
                    await close(browser);
                }
            });

            it("gives the recorded results for every seed and kind", async () => {
                const recorded = recordedRolls(DATA);
                const answers = await page.evaluate((asked) => {
                    const { roll, seedOf } = window.textdice;
                    return asked.map(([text, kind]) => [seedOf(text), roll(text, kind)]);
                }, recorded.map(({ text, kind }) => [text, kind]));
                const mismatches = [];
                recorded.forEach(({ kind, seed, results, line }, index) => {
                    const [seedOfText, rolled] = answers[index];
                    try {
                        assert.equal(seedOfText, seed);
                        assert.deepEqual(rolled, { kind, seed, results, line });
                    } catch {
                        mismatches.push(`${seed} ${kind}`);
                    }
                });
                assert.deepEqual(mismatches.slice(0, 5), [], `${mismatches.length} differ`);
            });

            it("gives null for a text too short, and TypeErrors", async () => {
                const outcome = await page.evaluate(() => {
                    const { roll, seedOf } = window.textdice;
                    const thrown = (call) => {
                        try {
                            call();
                            return "nothing";
                        } catch (error) {
                            return `${error.constructor.name}: ${error.message}`;
                        }
                    };
                    return {
                        short: [roll("abcd", "1D6"), seedOf("😀😀")],
                        // 0D6, no dice at all, can never be a kind.
                        kind: thrown(() => roll("abcde", "0D6")),
                        text: thrown(() => seedOf(12345)),
                    };
                });
                assert.deepEqual(outcome.short, [null, null]);
                assert.match(outcome.kind, /^TypeError: .*kind must be one of "1D6", "2D6", "1D10", got "0D6"$/);
                assert.match(outcome.text, /^TypeError: .*text must be a string, got number 12345$/);
                assert.deepEqual(problems, [], "the page reported errors");
            });
        });
    }
});
