// Roll links and what players met on the page, in one browser: links opened
// at load and in the open page, the address after clicks, clicks before the
// engine is ready, a layout that no click changes at a reader's font
// settings, the answer in sight above a phone's keyboard, held keys, paper,
// a long text, JavaScript or WebAssembly off, a server's wrong charset, and
// axe-core's findings on every view. Called by page.test.mjs for each browser.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { basename } from "node:path";
import { after, before, describe, it } from "node:test";
import {
    END_BUTTON, FOCUSABLE, PAGE, PAGE_URL, ROLL_BUTTONS, TABLE, WAIT_MS, active, close, darkScheme, figures,
    launch, linkOf, open, press, ready, rollerLine, setViewportOrSkip, tap, typeInto, value, viewportOptions,
    waitFor,
} from "./harness.mjs";
import { contrast } from "./measure.mjs";

const kindOf = (button) => TABLE[button].click;
const KINDS = ROLL_BUTTONS.map(kindOf);
const DESKTOP = { width: 1280, height: 800, touch: false };
const AXE = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// Texts that a link must carry whole: URL syntax, spaces, kanji, characters
// above U+FFFF, markup, a text too short and none at all.
const LINK_TEXTS = ["a&b=c#d", "100% + 1 = ?", "  two  spaces ", "ドラゴンの巣 3", "\u{20BB7}\u{20BB7}\u{20BB7}",
    "<b id=bold>abcde</b>", "abc", ""];
// Fragments that name no roll: the page opens as usual. The unknown kind is
// 0D6, no dice at all, which can never be a kind, whatever kinds come later.
const NOT_ROLLS = ["", "#", "#kind=1D6", "#text=abcde", "#kind=0D6&text=abcde", "#kind=&text=abcde",
    "#kind=1D6&text=%E3%81", "#kind=1D6&text=100%", "#kind=1D6&text=%zzabcde", "#kind=1D6&text=%FF%FEabcde",
    "#kind=1D6&text=abcde&text=fghij", "#kind=1D6&kind=2D6&text=abcde", "#kind=1D6&text=abcde&more=1",
    "#abcde", "#kind%3D1D6%26text%3Dabcde"];

// The form's state as a user sees it.
const boxes = async (page) => ({ Text1: await value(page, "Text1"), Text2: await value(page, "Text2"),
    focus: await active(page), hash: await page.evaluate(() => location.hash) });

// The form's layout: its class and every control's box.
const layout = (page) => page.evaluate(() => JSON.stringify([document.getElementById("Form1").className,
    Array.from(document.getElementById("Form1").children, (element) => {
        const box = element.getBoundingClientRect();
        return [element.id, box.left, box.top, box.width, box.height];
    })]));

// A fresh load of the page with a fragment (a changed fragment alone would
// be a hashchange in the same page), with its errors gathered.
async function load(page, fragment, errors = []) {
    await page.goto("about:blank");
    page.on("pageerror", (error) => errors.push(String(error)));
    await open(page, PAGE_URL + fragment);
    await waitFor(async () => (await active(page)) === FOCUSABLE[0], "the focus on the first button");
    page.removeAllListeners("pageerror");
    return errors;
}

// axe-core's violations on the page as it is, as "rule: elements".
async function axeViolations(page) {
    if (!(await page.evaluate(() => typeof window.axe === "object"))) {
        await page.evaluate(AXE);
    }
    return page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] })).violations
        .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`));
}

// Holds the engine back until release() in the page: the engine's factory,
// wrapped as the page defines it, answers once the test says so.
function holdEngine() {
    let release;
    const gate = new Promise((resolve) => { release = resolve; });
    window.textdiceRelease = release;
    Object.defineProperty(window, "TextdiceEngine", {
        configurable: true,
        set(factory) {
            Object.defineProperty(window, "TextdiceEngine", { configurable: true, writable: true,
                value: () => { const module = factory(); return { ready: gate.then(() => module.ready) }; } });
        },
    });
}

export function describeLinksAndFaults(browserName) {
    // WebDriver runs no script of a test's before the page's own.
    const BEFORE_PAGE_SCRIPTS = browserName !== "webkit";
    const NO_EARLY_SCRIPTS = "WebDriver cannot run a script before the page's own";
    describe(`${browserName}, roll links and faults`, { timeout: 600000 }, () => {
        let browser;
        let page;
        before(async () => {
            browser = await launch(browserName);
            page = await browser.newPage();
            await page.setViewport(viewportOptions(browserName, DESKTOP));
        });
        after(async () => {
            if (browser) {
                await close(browser);
            }
        });

        it("opens each link as a click of its kind would, the kind in any case", async () => {
            for (const [number, text] of LINK_TEXTS.entries()) {
                const kind = KINDS[number % KINDS.length];
                const written = [kind, kind.toLowerCase(), kind[0] + kind.slice(1).toLowerCase()][number % 3];
                const errors = await load(page, linkOf(written, text));
                assert.deepEqual(await boxes(page), { Text1: text, Text2: rollerLine(kind, text), focus: FOCUSABLE[0],
                    hash: linkOf(kind, text) }, `${written} ${JSON.stringify(text)}`);
                assert.equal(await page.$("#bold"), null, "a linked text became markup");
                assert.deepEqual(errors, []);
            }
        });

        it("opens the page as usual for a fragment that is not a roll", async () => {
            for (const fragment of NOT_ROLLS) {
                const errors = await load(page, fragment);
                const shown = await boxes(page);
                assert.deepEqual([shown.Text1, shown.Text2, shown.focus, shown.hash], ["", "", FOCUSABLE[0], ""], fragment);
                assert.equal(await page.evaluate(() => document.getElementById("Announce").textContent), "", fragment);
                assert.deepEqual(errors, [], fragment);
            }
        });

        it("writes each click's roll into the address, the too-short one too, with no history entry", async () => {
            await load(page, "");
            const entries = await page.evaluate(() => history.length);
            for (const text of ["ドラゴン&巣=#1 %", "abc"]) {
                await typeInto(page, "Text1", text);
                for (const button of ROLL_BUTTONS) {
                    await press(page, button, "mouse");
                    assert.equal(await page.evaluate(() => location.hash), linkOf(kindOf(button), text));
                }
            }
            assert.equal(await page.evaluate(() => history.length), entries);
            // The address opens what it names.
            const address = await page.evaluate(() => location.href);
            await page.goto("about:blank");
            await open(page, address);
            assert.equal(await value(page, "Text2"), rollerLine(kindOf(ROLL_BUTTONS.at(-1)), "abc"));
        });

        it("follows a link opened in the open page, the focus where it was, and ignores other fragments", async () => {
            await load(page, "");
            await page.$eval(`#${ROLL_BUTTONS[2]}`, (element) => element.focus());
            for (const [kind, text] of [["2d6", "ドラゴンの巣 3"], ["1D10", "\u{20BB7}abc"], ["1D6", "abc"]]) {
                await page.evaluate((fragment) => { location.hash = fragment; }, linkOf(kind, text));
                await waitFor(async () => (await value(page, "Text1")) === text &&
                    (await value(page, "Text2")) === rollerLine(kind.toUpperCase(), text), `the link ${kind} ${text}`);
                assert.equal(await active(page), ROLL_BUTTONS[2]);
            }
            const before = await boxes(page);
            assert.equal(before.hash, linkOf("1D6", "abc"));
            // The boxes stay, and the address is put back to their roll's.
            for (const fragment of NOT_ROLLS.filter(Boolean)) {
                // Read once the page's own listener, added first, has run.
                const after = await page.evaluate((next) => new Promise((resolve) => {
                    window.addEventListener("hashchange", () => resolve([document.getElementById("Text1").value,
                        document.getElementById("Text2").value, location.hash]), { once: true });
                    location.hash = next;
                }), fragment);
                assert.deepEqual(after, [before.Text1, before.Text2, before.hash], fragment);
            }
        });

        it("opens a link on an ended page: it starts again and shows the link's roll", async () => {
            await load(page, linkOf("2D6", "abcde"));
            await tap(page, END_BUTTON);
            await waitFor(() => page.$eval("#Ended", (element) => !element.hidden), "the ended note");
            const [kind, text] = ["1D10", "ドラゴンの巣 3"];
            await page.evaluate((fragment) => { location.hash = fragment; }, linkOf(kind, text));
            await waitFor(async () => (await value(page, "Text2")) === rollerLine(kind, text), "the link's roll");
            assert.deepEqual([await value(page, "Text1"), await page.evaluate(() => location.hash),
                await page.$eval("#Ended", (element) => element.hidden),
                await page.$$eval("#Form1 button", (elements) => elements.some((element) => element.disabled))],
            [text, linkOf(kind, text), true, false]);
            await typeInto(page, "Text1", "abcde");
            assert.equal(await press(page, ROLL_BUTTONS[0], "mouse"), rollerLine(KINDS[0], "abcde"));
        });

        it("writes no link that would open another roll, and says why once", async () => {
            // A lone surrogate (URLSearchParams would write U+FFFD) and a text
            // longer than a link carries; each is said once, after the answer.
            const cases = [["ab\uD800cde", "ab\uDC00\uD800xyz", /壊れた文字/u], ["巣".repeat(1001), "巣".repeat(2000), /1,000 文字/u]];
            for (const [first, second, reason] of cases) {
                await load(page, "");
                await typeInto(page, "Text1", "abcde");
                await press(page, ROLL_BUTTONS[0], "mouse");
                for (const [number, text] of [first, second].entries()) {
                    await page.$eval("#Text1", (element, typed) => { element.value = typed; }, text);
                    await press(page, ROLL_BUTTONS[1], "mouse");
                    const said = await page.$eval("#Announce", (element) => element.textContent);
                    assert.equal(await page.evaluate(() => location.hash), "", JSON.stringify(text));
                    assert.equal(reason.test(said), number === 0, `${JSON.stringify(text)}: ${said}`);
                    // A fragment that is not a roll leaves the page's own address.
                    await page.evaluate(() => { location.hash = "#abcde"; });
                    await waitFor(async () => (await page.evaluate(() => location.hash)) === "", "the page's address");
                }
            }
            // A pair is one character, and its link opens it.
            await load(page, "");
            await page.$eval("#Text1", (element) => { element.value = "\u{20BB7}abcd"; });
            await press(page, ROLL_BUTTONS[1], "mouse");
            assert.equal(await page.evaluate(() => location.hash), linkOf(KINDS[1], "\u{20BB7}abcd"));
        });

        it("answers a link and a click made before the engine is ready, in order", async (t) => {
            if (!BEFORE_PAGE_SCRIPTS) {
                t.skip(NO_EARLY_SCRIPTS);
                return;
            }
            const held = await browser.newPage();
            await held.setViewport(viewportOptions(browserName, DESKTOP));
            await held.evaluateOnNewDocument(holdEngine);
            const text = "ドラゴンの巣 3";
            await held.goto(PAGE_URL + linkOf("1D10", text), { timeout: WAIT_MS });
            await waitFor(async () => (await value(held, "Text1")) === text, "the link's text");
            await held.$eval(`#${ROLL_BUTTONS[1]}`, (element) => element.click());
            assert.equal(await ready(held), false);
            assert.equal(await value(held, "Text2"), "");
            await held.evaluate(() => window.textdiceRelease());
            await waitFor(() => ready(held), "the engine");
            assert.equal(await value(held, "Text2"), rollerLine(kindOf(ROLL_BUTTONS[1]), text));
            assert.equal(await held.evaluate(() => location.hash), linkOf(kindOf(ROLL_BUTTONS[1]), text));
            await held.close();
        });

        it("rolls once for a held Enter, as the window does", async (t) => {
            await load(page, "");
            await typeInto(page, "Text1", "abcde");
            await page.$eval(`#${ROLL_BUTTONS[0]}`, (element) => {
                window.textdiceKeys = { rolls: 0, repeats: 0 };
                element.addEventListener("click", () => { ++window.textdiceKeys.rolls; });
                element.addEventListener("keydown", (event) => { window.textdiceKeys.repeats += event.repeat; });
                element.focus();
            });
            for (let i = 0; i < 6; ++i) {
                await page.keyboard.down("Enter");
            }
            await page.keyboard.up("Enter");
            // One more press, answered after everything that the held key did.
            await page.keyboard.press("Enter");
            const keys = await waitFor(() => page.evaluate(() => window.textdiceKeys.rolls >= 2 && window.textdiceKeys),
                "the second press");
            if (keys.repeats === 0) {
                t.skip(`${browserName} is not driven with repeating keys here`);
                return;
            }
            assert.equal(keys.rolls, 2, `${keys.repeats} repeats`);
        });

        it("keeps the answer in sight above a phone's keyboard", async (t) => {
            if (!(await setViewportOrSkip(t, page, browserName, { width: 360, height: 370, touch: true }))) {
                return;
            }
            await load(page, "");
            const touch = browserName === "chromium";
            await tap(page, "Text1", touch);
            await page.keyboard.type("ドラゴンの巣 3");
            for (const button of ROLL_BUTTONS) {
                await page.evaluate(() => window.scrollTo(0, 0));
                await press(page, button, touch ? "touch" : "mouse");
                const box = await page.$eval("#Text2", (element) => {
                    const rect = element.getBoundingClientRect();
                    return [rect.top, rect.bottom, window.innerHeight];
                });
                assert.ok(box[0] >= 0 && box[1] <= box[2] + 0.5, `${button}: Text2 at ${box[0]}..${box[1]} of ${box[2]}`);
            }
            await page.setViewport(viewportOptions(browserName, DESKTOP));
        });

        it("costs about the same for a text of 100,000 characters as for a short one", async () => {
            await load(page, "");
            const text = `ドラゴンの巣${"巣".repeat(100000 - 6)}`;
            const shown = await page.evaluate((long, buttons) => {
                document.getElementById("Text1").value = long;
                return buttons.map((button) => {
                    document.getElementById(button).click();
                    return document.getElementById("Text2").value;
                });
            }, text, ROLL_BUTTONS);
            // Its first five units decide, and say the same as textdice-roll.
            assert.deepEqual(shown, KINDS.map((kind) => rollerLine(kind, text.slice(0, 5))));
            // Too long for an address: the page's own, not the last roll's.
            assert.equal(await page.evaluate(() => location.hash), "");
            const longest = "巣".repeat(1000);
            await page.$eval("#Text1", (element, typed) => { element.value = typed; }, longest);
            await page.$eval(`#${ROLL_BUTTONS[0]}`, (element) => element.click());
            assert.equal(await page.evaluate(() => location.hash), linkOf(KINDS[0], longest));
        });

        it("is immune to a server that names another charset", async () => {
            await load(page, "");
            const expected = await page.evaluate(() => [document.title, document.getElementById("Label1").textContent]);
            const server = createServer((request, response) => {
                response.writeHead(200, { "Content-Type": "text/html; charset=ISO-8859-1" });
                response.end(readFileSync(PAGE));
            });
            await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
            try {
                await open(page, `http://127.0.0.1:${server.address().port}/${basename(PAGE)}`);
                assert.deepEqual(await page.evaluate(() => [document.title, document.getElementById("Label1").textContent]),
                    expected);
                assert.match(expected[1], /ポルメナ/u);
            } finally {
                server.closeAllConnections();
                await new Promise((resolve) => server.close(resolve));
            }
        });

        it("says in Japanese that it cannot work without WebAssembly", async (t) => {
            if (!BEFORE_PAGE_SCRIPTS) {
                t.skip(NO_EARLY_SCRIPTS);
                return;
            }
            const bare = await browser.newPage();
            await bare.evaluateOnNewDocument(() => { delete window.WebAssembly; });
            await bare.goto(PAGE_URL, { timeout: WAIT_MS });
            await waitFor(() => bare.$eval("#NoEngine", (element) => !element.hidden), "the note");
            assert.match(await bare.$eval("#NoEngine", (element) => element.textContent), /WebAssembly.*動きません/u);
            assert.ok(await bare.$$eval("#Form1 button", (elements) => elements.every((element) => element.disabled)));
            await bare.close();
        });

        if (browserName === "chromium") {
            it("says in Japanese that it cannot work without JavaScript", async () => {
                const bare = await browser.newPage();
                await bare.setJavaScriptEnabled(false);
                await bare.goto(PAGE_URL, { timeout: WAIT_MS });
                const note = await bare.evaluate(() =>
                    Array.from(document.querySelectorAll(".note"), (element) => [element.textContent, element.offsetHeight]));
                assert.ok(note.some(([text, height]) => /JavaScript.*動きません/u.test(text) && height > 0), JSON.stringify(note));
                assert.equal(await bare.$eval(`#${ROLL_BUTTONS[0]}`, (element) => getComputedStyle(element).pointerEvents), "none");
                await bare.close();
            });

            it("prints the text, the kind and the results in dark ink, without buttons, even when dark", async () => {
                await darkScheme(page, true);
                const text = "ドラゴンの巣 3";
                await load(page, linkOf("2D6", text));
                await page.pdf(); // what printing fires
                await page.emulateMediaType("print");
                const printed = await page.evaluate(() => ({
                    lines: Array.from(document.querySelectorAll("#Printout p"), (element) => element.textContent),
                    buttons: Array.from(document.querySelectorAll("button"), (element) => element.getBoundingClientRect().width),
                    colours: Array.from(document.querySelectorAll("h1, #Printout p"), (element) => getComputedStyle(element).color),
                    background: getComputedStyle(document.body).backgroundColor,
                    // The log, with this roll's entry, after the roll.
                    log: (() => {
                        const roll = document.getElementById("Printout").getBoundingClientRect();
                        const log = document.getElementById("LogList").getBoundingClientRect();
                        return log.height > 0 && log.top >= roll.bottom;
                    })(),
                }));
                await page.emulateMediaType(null);
                await darkScheme(page, false);
                assert.deepEqual(printed.lines, [text, `2D6:${rollerLine("2D6", text)}`]);
                assert.ok(printed.buttons.every((width) => width === 0), `buttons are printed: ${printed.buttons}`);
                for (const colour of printed.colours) {
                    assert.ok(contrast(colour, "rgb(255, 255, 255)") >= 7, `${colour} on paper`);
                }
                assert.equal(printed.background, "rgb(255, 255, 255)");
                assert.ok(printed.log, "the log is printed after the roll");
            });

            it("measures the page at a 4x CPU throttle (figures)", async () => {
                const session = await page.createCDPSession();
                await session.send("Emulation.setCPUThrottlingRate", { rate: 4 });
                try {
                    const startups = [];
                    for (let i = 0; i < 5; ++i) {
                        await page.goto("about:blank");
                        await open(page);
                        startups.push(await page.evaluate(() => performance.getEntriesByName("textdice-ready")[0].startTime));
                    }
                    const perClick = {};
                    for (const length of [10, 100000]) {
                        const text = "ドラゴンの巣 3 ".repeat(Math.ceil(length / 9)).slice(0, length);
                        const times = await page.evaluate((long, button) => {
                            document.getElementById("Text1").value = long;
                            const spent = [];
                            for (let i = 0; i < 11; ++i) {
                                const start = performance.now();
                                document.getElementById(button).click();
                                spent.push(performance.now() - start);
                            }
                            return spent;
                        }, text, ROLL_BUTTONS[2]);
                        assert.equal(await value(page, "Text2"), rollerLine(KINDS[2], text.slice(0, 5)));
                        perClick[length] = times.slice(1); // the first compiles the path
                    }
                    const median = (list) => list.toSorted((a, b) => a - b)[Math.floor(list.length / 2)];
                    figures.push(["chromium", "4x CPU throttle",
                        `navigation to first possible roll ${median(startups).toFixed(0)} ms (median of 5)`,
                        `per click: 10 characters ${median(perClick[10]).toFixed(2)} ms, 100,000 characters ${median(perClick[100000]).toFixed(2)} ms (medians of 10)`,
                        ""].join("\t"));
                } finally {
                    await session.send("Emulation.setCPUThrottlingRate", { rate: 1 });
                    await session.detach();
                }
            });
        }

        it("keeps axe-core clean on every view", async () => {
            const views = [];
            await load(page, "");
            views.push(["as drawn", await axeViolations(page)]);
            await typeInto(page, "Text1", "abcde");
            await press(page, ROLL_BUTTONS[1], "mouse");
            views.push(["after a roll", await axeViolations(page)]);
            // Narrower than the form, as narrow as any of the browsers' windows goes.
            await page.setViewport(viewportOptions(browserName, { width: 460, height: 640, touch: false }));
            await load(page, linkOf("1D10", "ドラゴンの巣 3"));
            assert.ok(await page.$eval("#Form1", (element) => element.classList.contains("reflow")));
            views.push(["reflowed", await axeViolations(page)]);
            await page.setViewport(viewportOptions(browserName, DESKTOP));
            if (browserName === "chromium") {
                await darkScheme(page, true);
                await load(page, linkOf("1D6", "abc"));
                views.push(["dark", await axeViolations(page)]);
                await darkScheme(page, false);
            }
            await tap(page, END_BUTTON);
            await waitFor(() => page.$eval("#Ended", (element) => !element.hidden), "the ended note");
            views.push(["ended", await axeViolations(page)]);
            assert.deepEqual(views.filter(([, violations]) => violations.length > 0), []);
        });
    });

    // At reader font settings that once made the page switch layouts on
    // every roll: the layout is decided before any click and stays.
    const settings = { chromium: [{ minimumFontSize: 13 }, { defaultFontSize: 18 }], firefox: [{ minimumFontSize: 13 }] }[
        browserName] ?? [];
    for (const setting of settings) {
        describe(`${browserName}, ${JSON.stringify(setting)}`, { timeout: 180000 }, () => {
            let browser;
            before(async () => { browser = await launch(browserName, setting); });
            after(async () => { if (browser) { await close(browser); } });

            it("keeps one layout through every roll", async () => {
                const page = await browser.newPage();
                for (const viewport of [DESKTOP, { width: 768, height: 1024, touch: false }]) {
                    await page.setViewport(viewportOptions(browserName, viewport));
                    await open(page);
                    const first = await layout(page);
                    for (const text of ["abc", "ドラゴンの巣 3", "abcde", "", "Ｗ".repeat(40)]) {
                        await page.$eval("#Text1", (element, typed) => { element.value = typed; }, text);
                        for (const button of ROLL_BUTTONS) {
                            await page.$eval(`#${button}`, (element) => element.click());
                            assert.equal(await layout(page), first, `${viewport.width}: ${text} ${button}`);
                        }
                    }
                }
                await page.close();
            });
        });
    }
}
