// The web page, textdice.html, driven as a user drives it in Chromium and in
// Firefox: texts typed, buttons clicked, tapped and pressed from the keyboard,
// Text2 compared with textdice-roll; the form at the table's pixels where it
// fits and reflowed where it does not, on phones, at a large minimum font
// size and in the dark scheme; the page's policy, icon, keyboard attributes
// and live region; and that it asks nothing of the network.
// Run by scripts/test-web.sh (through CTest), which sets the environment
// that harness.mjs reads.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, describe, it } from "node:test";
import {
    BROWSERS, CONTROLS, END_BUTTON, FOCUSABLE, PAGE, PAGE_URL, ROLL_BUTTONS, TABLE, WAIT_MS, active, close,
    darkScheme, dataLines, launch, linkOf, open, press, ready, rollerLine, rollerVersion, screenshotPath, tap,
    setViewportOrSkip, typeInto, value, viewportOptions, waitFor, iconMismatches, figures,
} from "./harness.mjs";
import { describeHosted } from "./hosted.mjs";
import { describeLinksAndFaults } from "./links.mjs";
import { describeLog } from "./log.mjs";
import { coloursOfControls, contrast, measureForm } from "./measure.mjs";

const kindOf = (button) => TABLE[button].click;
// Beyond the desktop list: characters above U+FFFF count as two units, so the
// first text has five and rolls, the second four and is too short.
const TEXTS = [...dataLines("window_texts.txt"), "\u{20BB7}abc", "\u{20BB7}ab"];
// A text whose 1D10 line is among the longest (many tens): every result must
// still show.
const LONG_LINE_TEXT = "ドラゴンの巣 3";

// Phones with touch and a pixel ratio of 3, a tablet, a desktop, and a
// desktop at 400 % zoom (WCAG's reflow at 320 CSS px).
const VIEWPORTS = [
    { name: "360x640", width: 360, height: 640, touch: true },
    { name: "390x844", width: 390, height: 844, touch: true },
    { name: "768x1024", width: 768, height: 1024, touch: false },
    { name: "1280x800", width: 1280, height: 800, touch: false },
    { name: "320x200-zoom400", width: 320, height: 200, touch: false, scale: 4 },
    { name: "740x360", width: 740, height: 360, touch: true }, // a phone held sideways
    { name: "1024x768", width: 1024, height: 768, touch: true }, // a tablet
];
// Under a finger the form as drawn is scaled so that its buttons are 44 px
// tall (where the browser emulates touch: Chromium).
const TOUCH_TARGET = 44;
const TOUCH_SCALE = Math.ceil(TOUCH_TARGET * 100 / Math.min(...ROLL_BUTTONS.concat(END_BUTTON)
    .map((name) => TABLE[name].box[3]))) / 100;
const scaled = (browserName, viewport) => viewport.touch && browserName === "chromium";
// Where the table's form (plus the page's margins) fits the width, the page
// must draw it as the window does.
const fitsAsDrawn = (viewport, browserName) =>
    viewport.width >= TABLE.Form1.box[2] * (scaled(browserName, viewport) ? TOUCH_SCALE : 1) + 16;
const REFLOW_TARGET = 48; // CSS px, each side of a button in the reflowed form
const REFLOW_TEXT = 16; // CSS px, the least text in a box or button there


// Checks that nothing of the form is cut or off the page, and returns the measures.
async function assertNothingCut(page, where) {
    const measured = await page.evaluate(measureForm);
    assert.ok(measured.scrollWidth <= measured.viewportWidth,
        `${where}: the page scrolls sideways (${measured.scrollWidth} > ${measured.viewportWidth})`);
    for (const [name, control] of Object.entries(measured.controls)) {
        assert.ok(!control.cut, `${where}: ${name}'s content is cut`);
        assert.ok(control.left >= 0 && control.right <= measured.viewportWidth + 0.5,
            `${where}: ${name} reaches outside the page (${control.left}..${control.right})`);
    }
    return measured;
}

// Buttons and boxes at least REFLOW_TARGET and REFLOW_TEXT; text drawn at
// least minimumDrawn (a reader's minimum font size, which Firefox's computed
// style does not show).
function assertReflowSizes(measured, where, minimumDrawn = REFLOW_TEXT) {
    for (const [name, control] of Object.entries(measured.controls)) {
        if (TABLE[name].kind === "button") {
            assert.ok(control.box[2] >= REFLOW_TARGET && control.box[3] >= REFLOW_TARGET,
                `${where}: ${name} is ${control.box[2]}×${control.box[3]}`);
        }
        if (TABLE[name].kind !== "label") {
            assert.ok(control.fontSize >= REFLOW_TEXT, `${where}: ${name}'s text is ${control.fontSize} px`);
        }
        if (control.drawnSize !== null) {
            assert.ok(control.drawnSize >= minimumDrawn - 0.5,
                `${where}: ${name}'s text is drawn at ${control.drawnSize} px`);
        }
    }
    // One column, in the markup's order (the table's tab order).
    const order = measured.order.map((name) => [name, measured.controls[name].box[1]]);
    for (let i = 1; i < order.length; ++i) {
        assert.ok(order[i][1] > order[i - 1][1], `${where}: ${order[i][0]} is not below ${order[i - 1][0]}`);
    }
}

function figureLine(browserName, where, measured) {
    const buttons = ROLL_BUTTONS.concat(END_BUTTON).map((name) => measured.controls[name].box);
    const round = (number) => Math.round(number * 10) / 10;
    const sizes = (kinds) => {
        const drawn = CONTROLS.filter((name) => kinds.includes(TABLE[name].kind))
            .map((name) => measured.controls[name].drawnSize ?? measured.controls[name].fontSize);
        return `${round(Math.min(...drawn))}–${round(Math.max(...drawn))}`;
    };
    figures.push([browserName, where, measured.reflow ? "reflowed" : "as drawn",
        `buttons ${round(Math.min(...buttons.map((b) => b[2])))}×${round(Math.min(...buttons.map((b) => b[3])))}`,
        `text: boxes ${sizes(["textbox"])} px, buttons ${sizes(["button"])} px, labels ${sizes(["label"])} px`,
    ].join("\t"));
}

for (const browserName of BROWSERS) {
    describe(browserName, { timeout: 240000 }, () => {
        let browser;
        let page;
        before(async () => {
            browser = await launch(browserName);
            page = await browser.newPage();
        });
        after(async () => {
            if (browser) {
                await close(browser);
            }
        });

        describe("rolls", () => {
            before(async () => {
                await page.setViewport(viewportOptions(browserName, VIEWPORTS[3]));
                await open(page);
            });

            it("gives textdice-roll's line for each text by mouse, Space and Enter", async () => {
                const hows = ["mouse", "space", "enter"];
                for (const [number, text] of TEXTS.entries()) {
                    await typeInto(page, "Text1", text);
                    for (const button of ROLL_BUTTONS) {
                        for (const how of [hows[number % 3], hows[(number + 1) % 3]]) {
                            assert.equal(await press(page, button, how), rollerLine(kindOf(button), text),
                                `${text} ${button} by ${how}`);
                            assert.equal(await active(page), button, "the focus moved");
                            assert.equal(await value(page, "Text1"), text, "a roll changed Text1");
                        }
                    }
                }
            });

            it("gives the recorded line for every seed through the buttons' handler", async () => {
                const seedTexts = dataLines("seed_texts.txt");
                const expected = new Map(dataLines("rolls_by_seed.tsv").map((line) => {
                    const [seed, kind, rolls] = line.split("\t");
                    return [`${seed} ${kind}`, rolls];
                }));
                const half = (seedTexts.length - 1) / 2;
                assert.equal(expected.size, seedTexts.length * ROLL_BUTTONS.length);
                const shown = await page.evaluate((texts, buttons) => {
                    const input = document.getElementById("Text1");
                    const output = document.getElementById("Text2");
                    const lines = [];
                    for (const text of texts) {
                        input.value = text;
                        for (const button of buttons) {
                            document.getElementById(button).click();
                            lines.push(output.value);
                        }
                    }
                    return lines;
                }, seedTexts, ROLL_BUTTONS);
                const mismatches = [];
                seedTexts.forEach((_, i) => ROLL_BUTTONS.forEach((button, k) => {
                    const key = `${i - half} ${kindOf(button)}`;
                    if (shown[i * ROLL_BUTTONS.length + k] !== expected.get(key)) {
                        mismatches.push(key);
                    }
                }));
                assert.deepEqual(mismatches.slice(0, 5), [], `${mismatches.length} lines differ`);
            });

            it("replaces all of Text2, typed text and message alike", async () => {
                const message = rollerLine("1D6", "abc");
                await typeInto(page, "Text1", "abc");
                await typeInto(page, "Text2", "typed by hand");
                assert.equal(await press(page, ROLL_BUTTONS[0], "mouse"), message);
                await typeInto(page, "Text1", "abcde");
                assert.equal(await press(page, ROLL_BUTTONS[1], "mouse"), rollerLine(kindOf(ROLL_BUTTONS[1]), "abcde"));
                await typeInto(page, "Text1", "abc");
                assert.equal(await press(page, ROLL_BUTTONS[2], "mouse"), message);
            });

            it("says the kind with each line in the live region, the message as it is", async () => {
                const announce = await page.$eval("#Announce", (element) =>
                    [element.getAttribute("role"), element.getAttribute("aria-live")]);
                assert.deepEqual(announce, ["status", "polite"]);
                for (const text of ["abcde", "abc"]) {
                    await typeInto(page, "Text1", text);
                    for (const button of ROLL_BUTTONS) {
                        const shown = await press(page, button, "mouse");
                        const said = await page.$eval("#Announce", (element) => element.textContent);
                        const line = rollerLine(kindOf(button), text);
                        assert.equal(shown, line, "the output box keeps the exact line");
                        assert.equal(said, text.length < 5 ? line : `${kindOf(button)}:${line}`);
                    }
                }
                assert.match(await page.$eval("#Announce", (element) => element.textContent), /^[^:]+$/u);
            });

            it("takes a pasted text into Text1 as one line, its line breaks left out", async () => {
                const line = "<abcdefghijklm>";
                for (const pasted of ["ab\ncdefghij\nklm", "ab\r\ncdefghij\rklm\r\n"]) {
                    await typeInto(page, "Text1", "<>");
                    // A paste event as the browser fires it for Ctrl+V, with the
                    // text on its clipboard data (set by hand: Firefox's
                    // constructor leaves it empty); the page's handling follows.
                    const [defaultPrevented, caret] = await page.$eval("#Text1", (element, text) => {
                        element.setSelectionRange(1, 1);
                        const clipboardData = new DataTransfer();
                        clipboardData.setData("text/plain", text);
                        const event = new ClipboardEvent("paste", { bubbles: true, cancelable: true });
                        Object.defineProperty(event, "clipboardData", { value: clipboardData });
                        element.dispatchEvent(event);
                        return [event.defaultPrevented, element.selectionStart];
                    }, pasted);
                    assert.equal(await value(page, "Text1"), line, JSON.stringify(pasted));
                    assert.deepEqual([defaultPrevented, caret], [true, line.length - 1], JSON.stringify(pasted));
                }
                assert.equal(await press(page, ROLL_BUTTONS[0], "mouse"), rollerLine(kindOf(ROLL_BUTTONS[0]), line));
            });

            it("keeps Text1's text as typed on a phone's keyboard, and Enter in it presses nothing", async () => {
                const attributes = await page.$eval("#Text1", (element) => Object.fromEntries(
                    ["autocorrect", "autocapitalize", "autocomplete", "spellcheck", "enterkeyhint"].map(
                        (name) => [name, element.getAttribute(name)])));
                assert.deepEqual(attributes, { autocorrect: "off", autocapitalize: "off", autocomplete: "off",
                    spellcheck: "false", enterkeyhint: "done" });
                await typeInto(page, "Text1", "abcde");
                await page.$eval("#Text2", (element) => { element.value = "-"; });
                await page.keyboard.press("Enter");
                // Then a click, which must show its own line: had Enter rolled,
                // it would have come first.
                assert.equal(await press(page, ROLL_BUTTONS[1], "mouse"), rollerLine(kindOf(ROLL_BUTTONS[1]), "abcde"));
                assert.equal(await value(page, "Text1"), "abcde");
            });
        });

        describe("the form", () => {
            it("starts with the focus on the first in tab order, and Tab follows the table", async () => {
                await page.setViewport(viewportOptions(browserName, VIEWPORTS[3]));
                await open(page);
                await waitFor(async () => (await active(page)) === FOCUSABLE[0], `the focus on ${FOCUSABLE[0]}`);
                const visited = [await active(page)];
                for (let i = 1; i < FOCUSABLE.length; ++i) {
                    await page.keyboard.press("Tab");
                    visited.push(await active(page));
                }
                assert.deepEqual(visited, FOCUSABLE);
                assert.equal(await page.$$eval("[tabindex]", (elements) => elements.length), 0);
                await open(page);
                await waitFor(async () => (await active(page)) === FOCUSABLE[0], "the focus after a reload");
                await page.keyboard.press(" ");
                const message = rollerLine(kindOf(FOCUSABLE[0]), "");
                await waitFor(async () => (await value(page, "Text2")) === message, "Space on the first button");
            });

            // The windows' rule for Text2 against what this browser paints:
            // WebKitGTK paints the face silver, the table's own colour.
            it("paints Text2 apart from the face and Text1, its text at 7:1 where Text1's reads so, else 5:1", async () => {
                await page.setViewport(viewportOptions(browserName, VIEWPORTS[3]));
                await open(page);
                const colours = await page.evaluate(coloursOfControls);
                const face = await page.$eval("#Form1", (element) => getComputedStyle(element).backgroundColor);
                const [output, input] = [colours.Text2, colours.Text1];
                const where = `Text2 ${output.text} on ${output.background}, Text1 ${input.text} on ${input.background}, face ${face}`;
                assert.ok(contrast(output.background, face) >= 1.5, where);
                assert.ok(contrast(output.background, input.background) >= 1.5, where);
                const aim = contrast(input.text, input.background) >= 7 ? 7 : 5;
                assert.ok(contrast(output.text, output.background) >= aim, where);
                // Silver, as in the form, wherever it does all that.
                const silver = "rgb(192, 192, 192)";
                const silverWorks = contrast(silver, face) >= 1.5 && contrast(silver, input.background) >= 1.5 &&
                    contrast(silver, input.text) >= aim;
                assert.equal(output.background === silver, silverWorks, where);
                if (silverWorks) {
                    assert.equal(output.text, input.text, where);
                }
            });

            if (browserName === "chromium") {
                // A wish for more contrast asks 7:1 of any colours: here grey
                // text at 5.9:1 on white, on a face that leaves black text
                // only the shades between 5:1 and 7:1. Followed as it changes.
                it("gives Text2 7:1 where more contrast is asked for", async () => {
                    await page.setViewport(viewportOptions(browserName, VIEWPORTS[3]));
                    await open(page);
                    await page.evaluate(() => {
                        Object.assign(document.getElementById("Text1").style, { color: "rgb(100, 100, 100)", backgroundColor: "white" });
                        document.getElementById("Form1").style.background = "rgb(175, 175, 175)";
                    });
                    const ratio = async () => {
                        const { Text2: output } = await page.evaluate(coloursOfControls);
                        return contrast(output.text, output.background);
                    };
                    // puppeteer's emulateMediaFeatures does not take this feature; the protocol does.
                    const session = await page.createCDPSession();
                    try {
                        for (const [value, wanted] of [["more", (r) => r >= 7], ["no-preference", (r) => r >= 5 && r < 7]]) {
                            await session.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-contrast", value }] });
                            await waitFor(async () => wanted(await ratio()), `Text2's contrast under prefers-contrast: ${value}`);
                        }
                    } finally {
                        await session.send("Emulation.setEmulatedMedia", { features: [] });
                        await session.detach();
                    }
                });
            }

            it("is at the table's pixels where it fits", async () => {
                for (const viewport of VIEWPORTS.filter((each) => !each.touch && fitsAsDrawn(each, browserName))) {
                    await page.setViewport(viewportOptions(browserName, viewport));
                    await open(page);
                    const measured = await page.evaluate(measureForm);
                    assert.equal(measured.reflow, false, viewport.name);
                    assert.deepEqual(measured.form, TABLE.Form1.box.slice(2), viewport.name);
                    for (const name of CONTROLS) {
                        assert.deepEqual(measured.controls[name].box, TABLE[name].box, `${viewport.name} ${name}`);
                    }
                }
            });

            it("decides again when the width changes (a turned phone, zoom)", async (t) => {
                await page.setViewport(viewportOptions(browserName, VIEWPORTS[3]));
                await open(page);
                const reflowed = () => page.$eval("#Form1", (element) => element.classList.contains("reflow"));
                assert.equal(await reflowed(), false);
                if (!(await setViewportOrSkip(t, page, browserName, { ...VIEWPORTS[0], touch: false }))) {
                    return;
                }
                await waitFor(reflowed, "the form to reflow at 360 px");
                await page.setViewport(viewportOptions(browserName, VIEWPORTS[3]));
                await waitFor(async () => !(await reflowed()), "the form as drawn again at 1280 px");
            });

            for (const viewport of VIEWPORTS) {
                it(`at ${viewport.name}${viewport.touch ? " with touch" : ""}: rolls, sizes, nothing cut, light and dark`, async (t) => {
                    if (!(await setViewportOrSkip(t, page, browserName, viewport))) {
                        return;
                    }
                    const touch = viewport.touch && browserName === "chromium";
                    for (const dark of [false, true]) {
                        // Firefox takes the dark scheme from a preference: see "dark scheme".
                        if (dark && browserName !== "chromium") {
                            continue;
                        }
                        await darkScheme(page, dark);
                        await open(page);
                        const where = `${viewport.name} ${dark ? "dark" : "light"}`;
                        await tap(page, "Text1", touch);
                        await page.keyboard.type(LONG_LINE_TEXT);
                        await waitFor(async () => (await value(page, "Text1")) === LONG_LINE_TEXT, "the typed text");
                        for (const button of ROLL_BUTTONS) {
                            assert.equal(await press(page, button, touch ? "touch" : "mouse"),
                                rollerLine(kindOf(button), LONG_LINE_TEXT), `${where} ${button}`);
                            await assertNothingCut(page, `${where} after ${button}`);
                        }
                        const measured = await assertNothingCut(page, where);
                        assert.equal(measured.reflow, !fitsAsDrawn(viewport, browserName), `${where}: the layout`);
                        if (measured.reflow) {
                            assertReflowSizes(measured, where);
                        } else if (scaled(browserName, viewport)) {
                            for (const button of ROLL_BUTTONS.concat(END_BUTTON)) {
                                assert.ok(measured.controls[button].box[3] >= TOUCH_TARGET - 0.5,
                                    `${where}: ${button} is ${measured.controls[button].box[3]} px tall`);
                            }
                        }
                        if (touch) {
                            // A fingertip a little off the centre still hits the button.
                            for (const button of ROLL_BUTTONS) {
                                const hit = await page.$eval(`#${button}`, (element) => {
                                    const box = element.getBoundingClientRect();
                                    const x = box.left + box.width / 2;
                                    const y = box.top + box.height / 2;
                                    return [y - 18, y + 18].every((at) => document.elementFromPoint(x, at) === element);
                                });
                                assert.ok(hit, `${where}: a tap 18 px off ${button}'s centre misses it`);
                            }
                        }
                        figureLine(browserName, where, measured);
                        await page.screenshot({ path: screenshotPath(`${browserName}-${viewport.name}-${dark ? "dark" : "light"}.png`) });
                    }
                    await darkScheme(page, false);
                });
            }

            it("labels every control, and describes Text1 by Label2's words without the arrow", async () => {
                const description = await page.$eval("#Text1", (element) =>
                    document.getElementById(element.getAttribute("aria-describedby")).textContent);
                const label2 = await page.$eval("#Label2", (element) => element.textContent);
                assert.ok(description.length > 0 && label2.endsWith(description) && label2 !== description);
                assert.match(description, /^\p{L}/u);
                if (browserName !== "chromium") {
                    return; // the accessibility tree is read over the DevTools protocol
                }
                const session = await page.createCDPSession();
                const { nodes } = await session.send("Accessibility.getFullAXTree");
                await session.detach();
                const named = { button: [], textbox: [] };
                let text1Description = null;
                for (const node of nodes) {
                    const role = node.role?.value;
                    if (role in named) {
                        named[role].push(node.name?.value ?? "");
                    }
                    if (role === "textbox" && node.description?.value && text1Description === null) {
                        text1Description = node.description.value;
                    }
                }
                // The form's four buttons, and the roll log's shown ones (a file input is a button too).
                const logButtons = await page.$$eval("#Log button, #Log input[type=file]",
                    (elements) => elements.filter((element) => element.checkVisibility()).length);
                assert.equal(named.button.length, ROLL_BUTTONS.length + 1 + logButtons);
                assert.equal(named.textbox.length, 2);
                assert.ok(!named.button.concat(named.textbox).includes(""));
                assert.equal(text1Description, description);
                assert.ok(!nodes.some((node) => (node.name?.value ?? "").includes("↑")), "the arrow is read aloud");
            });

            it("names the build's version", async () => {
                const generator = await page.$eval('meta[name="generator"]', (element) => element.content);
                assert.equal(generator, `textdice ${rollerVersion()}`);
            });
        });

        describe("ending", () => {
            it("disables the form, and the note's button starts again as the program starts", async () => {
                await page.setViewport(viewportOptions(browserName, VIEWPORTS[3]));
                await open(page, PAGE_URL + linkOf("2D6", "abcde"));
                await tap(page, END_BUTTON);
                await waitFor(() => page.$$eval("#Form1 input, #Form1 textarea, #Form1 button", (elements) =>
                    elements.every((element) => element.disabled)), "every control to be disabled");
                const ended = await page.$eval("#Ended", (element) => [element.hidden, element.textContent]);
                assert.equal(ended[0], false);
                assert.match(ended[1], /終了/u);
                assert.equal(await page.$eval("#Announce", (element) => element.textContent),
                    await page.$eval("#EndedText", (element) => element.textContent));
                assert.equal(await active(page), "Restart");
                await page.keyboard.press("Enter");
                await waitFor(() => page.$eval("#Ended", (element) => element.hidden), "the note to go");
                assert.deepEqual([await value(page, "Text1"), await value(page, "Text2"), await active(page)],
                    ["", "", FOCUSABLE[0]]);
                assert.equal(await page.evaluate(() => location.hash), "");
                await typeInto(page, "Text1", "abcde");
                assert.equal(await press(page, ROLL_BUTTONS[0], "mouse"), rollerLine(kindOf(ROLL_BUTTONS[0]), "abcde"));
            });

            it("leaves a tab open, even one that a script opened", async (t) => {
                if (browserName === "webkit") {
                    t.skip("a script's window is not a page that WebDriver hands over");
                    return;
                }
                await page.evaluate((url) => { window.open(url); }, PAGE_URL);
                const target = await waitFor(async () =>
                    (await browser.pages()).find((other) => other !== page && other.url() === PAGE_URL), "the second tab");
                await waitFor(() => ready(target), "the engine in the second tab");
                await target.$eval(`#${END_BUTTON}`, (element) => element.click());
                await waitFor(() => target.$eval("#Ended", (element) => !element.hidden), "the ended note");
                assert.ok((await browser.pages()).includes(target));
                await target.close();
            });
        });

        describe("the page", () => {
            it("allows WebAssembly but not eval", async () => {
                const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (element) => element.content);
                const scripts = policy.split(";").map((part) => part.trim().split(/\s+/)).find((part) => part[0] === "script-src");
                assert.ok(scripts.includes("'wasm-unsafe-eval'"), policy);
                assert.ok(!scripts.includes("'unsafe-eval'"), policy);
                await open(page); // the engine compiled under this policy
                // eval from a script of the page's own (code that a test injects may
                // be exempt): a copy of the page with one more.
                const copy = join(mkdtempSync(join(tmpdir(), "textdice-policy-")), "textdice.html");
                writeFileSync(copy, readFileSync(PAGE, "utf8").replace("</body>",
                    "<script>try { document.title = String(eval('6 * 7')); } catch (error) { document.title = error.name; }</script>\n</body>"));
                await open(page, pathToFileURL(copy).href);
                const evaluated = await page.title();
                rmSync(dirname(copy), { recursive: true });
                assert.equal(evaluated, "EvalError");
            });

            it("has the program's icon, 32 px and a whole multiple for a home screen, and a theme colour", async () => {
                const pictures = await page.evaluate(async () => {
                    async function pixels(selector) {
                        const image = new Image();
                        image.src = document.querySelector(selector).href;
                        await image.decode();
                        const canvas = document.createElement("canvas");
                        canvas.width = image.naturalWidth;
                        canvas.height = image.naturalHeight;
                        const context = canvas.getContext("2d");
                        context.drawImage(image, 0, 0);
                        return { size: [image.naturalWidth, image.naturalHeight],
                            data: Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data) };
                    }
                    return { icon: await pixels('link[rel="icon"]'), touch: await pixels('link[rel="apple-touch-icon"]'),
                        theme: Array.from(document.querySelectorAll('meta[name="theme-color"]'), (meta) => meta.content),
                        hrefs: Array.from(document.querySelectorAll("link[rel*=icon]"), (link) => link.href.slice(0, 22)) };
                });
                assert.deepEqual(pictures.hrefs, ["data:image/png;base64,", "data:image/png;base64,"]);
                assert.deepEqual(pictures.icon.size, [32, 32]);
                const [side] = pictures.touch.size;
                assert.ok(side >= 180 && side % 32 === 0 && pictures.touch.size[1] === side, `${pictures.touch.size}`);
                assert.deepEqual(iconMismatches(pictures.icon.data, 32), [], "the icon differs from the desktop icon");
                assert.deepEqual(iconMismatches(pictures.touch.data, side), [], "the touch icon differs from the desktop icon");
                assert.equal(pictures.theme.length, 2);
                for (const colour of pictures.theme) {
                    assert.match(colour, /^#[0-9a-f]{6}$/u);
                }
            });

            it("is one file of at most 100 KB that asks the network for nothing", async () => {
                const size = readFileSync(PAGE).length;
                assert.ok(size <= 100 * 1024, `${size} bytes`);
                const requested = [];
                const server = createServer((request, response) => {
                    requested.push(request.url);
                    if (request.url === `/${basename(PAGE)}`) {
                        response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
                        response.end(readFileSync(PAGE));
                    } else {
                        response.writeHead(404);
                        response.end();
                    }
                });
                await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
                const messages = [];
                // WebDriver reports no page events, and a second window of
                // MiniBrowser's may not take the keyboard: WebKit's own page.
                let fresh = page;
                try {
                    fresh = browserName === "webkit" ? page : await browser.newPage();
                    fresh.on("console", (message) => messages.push(message.text()));
                    fresh.on("pageerror", (error) => messages.push(String(error)));
                    await open(fresh, `http://127.0.0.1:${server.address().port}/${basename(PAGE)}`);
                    await typeInto(fresh, "Text1", "abcde");
                    assert.equal(await press(fresh, ROLL_BUTTONS[2], "mouse"), rollerLine(kindOf(ROLL_BUTTONS[2]), "abcde"));
                    assert.equal(await fresh.evaluate(() => performance.getEntriesByType("resource").length), 0);
                } finally {
                    // The server first: one left open keeps node running after the last test.
                    server.closeAllConnections(); // a kept-alive connection would hold close() up
                    await new Promise((resolve) => server.close(resolve));
                    if (fresh !== page) {
                        await fresh.close();
                    }
                }
                // A browser may ask for /favicon.ico only when the page names no icon.
                assert.deepEqual(requested, [`/${basename(PAGE)}`]);
                assert.deepEqual(messages, []);
            });
        });
    });

    describeLinksAndFaults(browserName);
    describeHosted(browserName);
    describeLog(browserName);

    if (browserName === "webkit") {
        continue; // MiniBrowser takes no scheme or font settings over WebDriver
    }
    describe(`${browserName}, dark scheme`, { timeout: 120000 }, () => {
        let browser;
        before(async () => { browser = await launch(browserName, { dark: true }); });
        after(async () => { if (browser) { await close(browser); } });

        it("is dark, its text at least 4.5:1 (Text2's as in the light), and Text2 unlike an input and the face", async () => {
            const page = await browser.newPage();
            await darkScheme(page, true);
            for (const viewport of browserName === "chromium" ? [VIEWPORTS[3]] : VIEWPORTS) {
                await page.setViewport(viewportOptions(browserName, viewport));
                await open(page);
                assert.equal(await page.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches), true);
                await typeInto(page, "Text1", LONG_LINE_TEXT);
                await press(page, ROLL_BUTTONS[2], "mouse");
                const colours = await page.evaluate(coloursOfControls);
                for (const [name, { text, background }] of Object.entries(colours)) {
                    const ratio = contrast(text, background);
                    assert.ok(ratio >= 4.5, `${viewport.name} ${name}: ${text} on ${background} is ${ratio.toFixed(2)}:1`);
                }
                const form = await page.$eval("#Form1", (element) => getComputedStyle(element).backgroundColor);
                assert.ok(contrast(form, "rgb(0, 0, 0)") < contrast(form, "rgb(255, 255, 255)"), `the form is ${form}`);
                assert.ok(contrast(colours.Text2.background, colours.Text1.background) >= 1.5,
                    `Text2 ${colours.Text2.background} next to Text1 ${colours.Text1.background}`);
                assert.ok(contrast(colours.Text2.background, form) >= 1.5, `Text2 ${colours.Text2.background} on ${form}`);
                const aim = contrast(colours.Text1.text, colours.Text1.background) >= 7 ? 7 : 5;
                assert.ok(contrast(colours.Text2.text, colours.Text2.background) >= aim,
                    `Text2: ${colours.Text2.text} on ${colours.Text2.background}, below ${aim}:1`);
                if (browserName !== "chromium") {
                    const measured = await assertNothingCut(page, `${viewport.name} dark`);
                    figureLine(browserName, `${viewport.name} dark`, measured);
                    await page.screenshot({ path: screenshotPath(`${browserName}-${viewport.name}-dark.png`) });
                }
            }
            await page.close();
        });
    });

    // A reader's larger text: a minimum size (which makes small text larger)
    // and a default size (which the page's sizes follow).
    const readerSettings = [
        { name: "24 px minimum font size", launch: { minimumFontSize: 24 }, viewports: [VIEWPORTS[0], VIEWPORTS[3]],
            file: "minimum-font-24" },
        { name: "24 px default font size", launch: { defaultFontSize: 24 }, viewports: [VIEWPORTS[3]],
            file: "default-font-24" },
    ];
    for (const setting of readerSettings) {
        describe(`${browserName}, ${setting.name}`, { timeout: 120000 }, () => {
            let browser;
            before(async () => { browser = await launch(browserName, setting.launch); });
            after(async () => { if (browser) { await close(browser); } });

            for (const viewport of setting.viewports) {
                it(`at ${viewport.name}: reflows, nothing cut, every result shown`, async () => {
                    const page = await browser.newPage();
                    await page.setViewport(viewportOptions(browserName, viewport));
                    await open(page);
                    await typeInto(page, "Text1", LONG_LINE_TEXT);
                    for (const button of ROLL_BUTTONS) {
                        assert.equal(await press(page, button, "mouse"), rollerLine(kindOf(button), LONG_LINE_TEXT));
                        await assertNothingCut(page, `${viewport.name} after ${button}`);
                    }
                    const measured = await assertNothingCut(page, viewport.name);
                    assert.equal(measured.reflow, true);
                    assertReflowSizes(measured, `${viewport.name}, ${setting.name}`, 24);
                    figureLine(browserName, `${viewport.name} ${setting.name}`, measured);
                    await page.screenshot({ path: screenshotPath(`${browserName}-${viewport.name}-${setting.file}.png`) });
                    await page.close();
                });
            }
        });
    }
}

after(() => {
    if (figures.length > 0) {
        writeFileSync(screenshotPath("figures.tsv"), `${figures.join("\n")}\n`);
        console.log(`# figures (also in ${screenshotPath("figures.tsv")}):\n${figures.map((line) => `# ${line}`).join("\n")}`);
    }
});
