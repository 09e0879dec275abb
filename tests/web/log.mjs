// The roll log below the form, in one browser: kept through a reload with
// each roll's link or why it has none, exported in textdice-roll --json's
// shape and checked back (the same file all 一致, an edited line 不一致, lines
// that are not rolls named, 10,000 lines of the roller's own), copied for a
// chat, cleared only when confirmed, the oldest dropped past 10,000, storage
// refused, the keyboard's order, and axe-core on its views. Called by
// page.test.mjs for each browser.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { after, before, beforeEach, describe, it } from "node:test";
import {
    FOCUSABLE, PAGE_URL, ROLL_BUTTONS, TABLE, WAIT_MS, active, close, launch, linkOf, open, press, ready, rollerLine, tap, typeInto,
    value, viewportOptions, waitFor,
} from "./harness.mjs";

const KINDS = ROLL_BUTTONS.map((button) => TABLE[button].click);
const AXE = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const ROLLER = process.env.TEXTDICE_ROLL;

// textdice-roll --json KIND for each line of input, as objects.
export function rollerJson(kind, texts) {
    const result = spawnSync(ROLLER, ["--json", kind], { input: `${texts.join("\n")}\n`, encoding: "utf8",
        maxBuffer: 1 << 28 });
    return result.stdout.trim().split("\n").map((line) => JSON.parse(line));
}

// The log's entries as shown, newest first: their lines of text and links.
const shownEntries = (page) => page.$$eval("#LogList > li", (items) => items.map((item) => ({
    text: item.textContent, links: Array.from(item.querySelectorAll("a"), (link) => link.href) })));

// Catches what the page hands to downloads and the clipboard.
function catchOutputs() {
    window.textdiceOutputs = { files: [], clipboard: [] };
    const createObjectURL = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (blob) => {
        blob.text().then((text) => window.textdiceOutputs.files.push(text));
        return createObjectURL(blob);
    };
    HTMLAnchorElement.prototype.click = function () {}; // no download dialog
    Object.defineProperty(navigator, "clipboard", { configurable: true,
        value: { writeText: async (text) => { window.textdiceOutputs.clipboard.push(text); } } });
}

// Gives the file input a file, as a player's choice does.
async function importFile(page, name, contents) {
    await page.evaluate((fileName, text) => {
        document.getElementById("LogCheckSummary").textContent = "";
        const input = document.getElementById("LogImport");
        const files = new DataTransfer();
        files.items.add(new File([text], fileName, { type: "application/jsonl" }));
        input.files = files.files;
        input.dispatchEvent(new Event("change", { bubbles: true }));
    }, name, contents);
    await waitFor(() => page.$eval("#LogCheck", (element) => !element.hidden &&
        element.querySelector("#LogCheckSummary").textContent !== ""), "the check's summary");
    return page.evaluate(() => ({ summary: document.getElementById("LogCheckSummary").textContent,
        rows: Array.from(document.querySelectorAll("#LogCheckList > li"), (item) => item.textContent) }));
}

async function axeViolations(page) {
    if (!(await page.evaluate(() => typeof window.axe === "object"))) {
        await page.evaluate(AXE);
    }
    return page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] })).violations
        .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`));
}

// Fills localStorage until it refuses more, as a full disk or quota does.
const fillStorage = () => {
    const block = "x".repeat(1 << 20);
    for (let size = block.length, i = 0; size >= 16; size = Math.floor(size / 2)) {
        try {
            for (;;) {
                localStorage.setItem(`filler-${i++}`, block.slice(0, size));
            }
        } catch {
            // full at this size; smaller ones may still fit
        }
    }
};

export function describeLog(browserName) {
    describe(`${browserName}, the roll log`, { timeout: 600000 }, () => {
        let browser;
        let page;
        before(async () => {
            browser = await launch(browserName);
            page = await browser.newPage();
            await page.setViewport(viewportOptions(browserName, { width: 1280, height: 800, touch: false }));
        });
        after(async () => {
            if (browser) {
                await close(browser);
            }
        });
        // Each test starts from an empty log.
        beforeEach(async () => {
            await open(page, PAGE_URL);
            await page.evaluate(() => localStorage.clear());
            await open(page, PAGE_URL);
            await page.evaluate(catchOutputs);
        });

        async function roll(text, button) {
            await page.$eval("#Text1", (element, typed) => { element.value = typed; }, text);
            return press(page, button, "mouse");
        }

        it("keeps each roll through a reload, newest first, with its link or why it has none", async () => {
            const rolls = [["ドラゴンの巣 3", 0], ["abc", 1], ["巣".repeat(1001), 2], ["ab\uD800cd", 0]];
            for (const [text, button] of rolls) {
                await roll(text, ROLL_BUTTONS[button]);
            }
            await open(page, PAGE_URL);
            const shown = await shownEntries(page);
            assert.equal(shown.length, rolls.length);
            const [lone, long, short, linked] = shown;
            assert.match(lone.text, /リンクなし：.*壊れた文字/u);
            assert.match(long.text, /リンクなし：.*1,000 文字/u);
            assert.deepEqual([lone.links, long.links], [[], []]);
            assert.ok(short.text.includes(rollerLine(KINDS[1], "abc")) && short.text.includes("2D6"), short.text);
            assert.deepEqual(short.links, [new URL(linkOf(KINDS[1], "abc"), PAGE_URL).href]);
            assert.ok(linked.text.includes(rollerLine(KINDS[0], "ドラゴンの巣 3")), linked.text);
            assert.deepEqual(linked.links, [new URL(linkOf(KINDS[0], "ドラゴンの巣 3"), PAGE_URL).href]);
            // A link from the log opens its roll.
            await open(page, linked.links[0]);
            assert.equal(await value(page, "Text2"), rollerLine(KINDS[0], "ドラゴンの巣 3"));
        });

        it("exports textdice-roll's --json lines with the time, and checks the same file back: all 一致", async () => {
            const texts = ["ドラゴンの巣 3", "abcde", "\u{20BB7}\u{20BB7}\u{20BB7}", "a\"b\\c\u2028d"];
            for (const [i, text] of texts.entries()) {
                await roll(text, ROLL_BUTTONS[i % KINDS.length]);
            }
            await roll("abc", ROLL_BUTTONS[0]);
            const before = await shownEntries(page);
            await tap(page, "LogExport");
            const [file] = await waitFor(() => page.evaluate(() => window.textdiceOutputs.files.length > 0 &&
                window.textdiceOutputs.files), "the exported file");
            const lines = file.replace(/\n$/u, "").split("\n").map((line) => JSON.parse(line));
            assert.equal(lines.length, texts.length + 1);
            for (const [i, text] of texts.entries()) {
                const { time, ...roll } = lines[i];
                assert.deepEqual(roll, rollerJson(KINDS[i % KINDS.length], [text])[0], text);
                assert.ok(Math.abs(Date.parse(time) - Date.now()) < 600000, time);
            }
            assert.deepEqual(lines.at(-1), { text: "abc", kind: KINDS[0], error: rollerLine(KINDS[0], "abc"),
                time: lines.at(-1).time });
            const checked = await importFile(page, "log.jsonl", file);
            assert.equal(checked.rows.length, texts.length + 1);
            assert.ok(checked.rows.every((row) => row.includes("：一致")), checked.rows.join("\n"));
            assert.match(checked.summary, /一致 5 件、不一致 0 件/u);
            // A separate list: the log is as it was.
            assert.deepEqual(await shownEntries(page), before);
        });

        it("marks an edited line 不一致 with what its text gives, and names lines that are not rolls", async () => {
            const texts = ["ドラゴンの巣 3", "abcde", "fghij"];
            const objects = rollerJson("2D6", texts);
            const edited = { ...objects[1], results: objects[1].results.map((result, i) => (i === 3 ? (result === 7 ? 8 : 7) : result)) };
            const file = [JSON.stringify(objects[0]), JSON.stringify(edited), "not json", JSON.stringify({ kind: "2D6" }),
                // 0D6, no dice at all: never a kind, whatever kinds come later.
                JSON.stringify({ ...objects[2], kind: "0D6" }), "", JSON.stringify(objects[2])].join("\n");
            const { rows, summary } = await importFile(page, "edited.jsonl", file);
            // Those that did not match first, each group in the file's order.
            assert.equal(rows.length, 6);
            assert.match(rows[0], /^2 行目：不一致/u);
            assert.ok(rows[0].includes(rollerLine("2D6", "abcde")), rows[0]);
            for (const [row, number] of [[rows[1], 3], [rows[2], 4], [rows[3], 5]]) {
                assert.match(row, new RegExp(`^${number} 行目：ロールではないため飛ばしました`, "u"));
            }
            assert.match(rows[4], /^1 行目：一致/u);
            assert.match(rows[5], /^7 行目：一致/u);
            assert.match(summary, /一致 2 件、不一致 1 件、ロールではない行 3 行。一致しなかった行を先に示します/u);
            assert.deepEqual(await page.$$eval("#LogCheckList > li.log-bad", (items) => items.length), 4);
            assert.deepEqual(await shownEntries(page), []);
        });

        it("checks 10,000 lines of textdice-roll --json, too-short lines included", async () => {
            const texts = Array.from({ length: 10000 }, (_, i) => (i % 97 === 0 ? `${i % 10}` : `行 ${i} ドラゴン`));
            const lines = KINDS.flatMap((kind, k) => rollerJson(kind, texts.filter((_, i) => i % KINDS.length === k)));
            assert.equal(lines.length, 10000);
            lines[7777] = { ...lines[7777], seed: lines[7777].seed + 1 };
            const { rows, summary } = await importFile(page, "roller.jsonl", lines.map((line) => JSON.stringify(line)).join("\n"));
            assert.match(summary, /一致 9999 件、不一致 1 件、ロールではない行 0 行/u);
            // A part at first, the line that did not match at its head, then
            // every other line in turn, each once. (Counted in the page: a
            // handle per row, as $$eval makes, is too slow for 10,000.)
            assert.ok(rows.length > 1 && rows.length < 10000, `${rows.length} rows at first`);
            assert.match(rows[0], /^7778 行目：不一致.*（シード /u);
            const count = () => page.evaluate(() => document.querySelectorAll("#LogCheckList > li").length);
            for (let shown = rows.length; shown < 10000;) {
                assert.match(await page.$eval("#LogCheckMore", (element) => !element.hidden && element.textContent),
                    new RegExp(`残り ${(10000 - shown).toLocaleString("ja-JP")} 行`, "u"));
                await page.$eval("#LogCheckMore", (element) => element.click());
                const now = await count();
                assert.ok(now > shown, `${now} rows after さらに表示`);
                shown = now;
            }
            assert.equal(await page.$eval("#LogCheckMore", (element) => element.hidden), true);
            const numbers = await page.evaluate(() => Array.from(document.querySelectorAll("#LogCheckList > li"),
                (item) => Number.parseInt(item.textContent, 10)));
            assert.deepEqual(numbers, [7778, ...Array.from({ length: 10000 }, (_, i) => i + 1).filter((n) => n !== 7778)]);
        });

        it("copies one line a roll with its link, for a chat", async () => {
            await roll("ドラゴンの巣 3", ROLL_BUTTONS[2]);
            await roll("巣".repeat(1001), ROLL_BUTTONS[0]);
            await tap(page, "LogCopy");
            const [copied] = await waitFor(() => page.evaluate(() => window.textdiceOutputs.clipboard.length > 0 &&
                window.textdiceOutputs.clipboard), "the copied text");
            const [first, second] = copied.split("\n");
            assert.ok(first.includes(rollerLine(KINDS[2], "ドラゴンの巣 3")) &&
                first.endsWith(new URL(linkOf(KINDS[2], "ドラゴンの巣 3"), PAGE_URL).href), first);
            assert.match(second, /リンクなし/u);
            assert.equal(copied.split("\n").length, 2);
        });

        it("clears only when the player confirms, and stays cleared", async () => {
            await roll("abcde", ROLL_BUTTONS[0]);
            await tap(page, "LogClear");
            await waitFor(() => page.$eval("#LogConfirm", (element) => !element.hidden), "the question");
            assert.equal(await active(page), "LogClearNo");
            await page.keyboard.press("Enter");
            assert.equal((await shownEntries(page)).length, 1);
            assert.equal(await active(page), "LogClear");
            await tap(page, "LogClear");
            await tap(page, "LogClearYes");
            assert.deepEqual(await shownEntries(page), []);
            await open(page, PAGE_URL);
            assert.deepEqual(await shownEntries(page), []);
        });

        it("keeps working where storage is full, and says once that the log will not be kept", async () => {
            await page.evaluate(fillStorage);
            try {
                for (const text of ["abcde", "fghij", "klmno"]) {
                    assert.equal(await roll(text, ROLL_BUTTONS[1]), rollerLine(KINDS[1], text));
                }
                const notes = await page.$eval("#LogNotes", (element) => element.hidden ? [] :
                    Array.from(element.children, (child) => child.textContent));
                assert.equal(notes.length, 1);
                assert.match(notes[0], /保存できない/u);
                assert.equal((await shownEntries(page)).length, 3);
            } finally {
                await page.evaluate(() => localStorage.clear());
            }
        });

        it("holds 10,000 rolls, then drops the oldest and says so", async () => {
            // 10,000 rolls as the form's script reports them to the log (the
            // address that each click also writes is slow to write so often).
            await page.evaluate((kinds) => {
                for (let i = 0; i < 10000; ++i) {
                    const text = `ロール ${i}`;
                    const kind = kinds[i % kinds.length];
                    document.dispatchEvent(new CustomEvent("textdice-roll", { detail: { text, kind, seed: 1,
                        output: " 1, 2", link: `#${new URLSearchParams({ kind, text })}`, reason: null } }));
                }
            }, KINDS);
            // The browser may first finish writing 10,000 entries to its disk.
            await page.goto(PAGE_URL, { timeout: 6 * WAIT_MS });
            await waitFor(() => ready(page), "the engine to be ready", 6 * WAIT_MS);
            await page.evaluate(catchOutputs);
            assert.equal(await page.$eval("#LogNotes", (element) => element.hidden), true);
            const shown = await shownEntries(page);
            assert.ok(shown[0].text.includes("ロール 9999"), shown[0].text);
            await roll("ロール 10000", ROLL_BUTTONS[0]);
            assert.match(await page.$eval("#LogNotes", (element) => element.textContent), /古いものから消して/u);
            await tap(page, "LogExport");
            const [file] = await waitFor(() => page.evaluate(() => window.textdiceOutputs.files.length > 0 &&
                window.textdiceOutputs.files), "the exported file");
            const lines = file.trim().split("\n").map((line) => JSON.parse(line).text);
            assert.deepEqual([lines.length, lines[0], lines.at(-1)], [10000, "ロール 1", "ロール 10000"]);
            await open(page, PAGE_URL);
            await page.evaluate(catchOutputs);
            await tap(page, "LogExport");
            const [kept] = await waitFor(() => page.evaluate(() => window.textdiceOutputs.files.length > 0 &&
                window.textdiceOutputs.files), "the exported file");
            assert.equal(kept, file);
        });

        it("keeps every roll of two tabs, each showing the other's", async () => {
            // Two new tabs: WebKit tells no storage event to a page loaded
            // over another of the same file (as beforeEach loads this one).
            const one = await browser.newPage();
            const other = await browser.newPage();
            try {
                for (const tab of [one, other]) {
                    await open(tab, PAGE_URL);
                }
                const rolls = [[one, "abcde"], [other, "fghij"], [one, "klmno"], [other, "pqrst"]];
                const expected = [];
                for (const [tab, text] of rolls) {
                    await tab.$eval("#Text1", (element, typed) => { element.value = typed; }, text);
                    await press(tab, ROLL_BUTTONS[0], "mouse");
                    expected.unshift(`テキスト：${text}結果：${rollerLine(KINDS[0], text)}`);
                    for (const [name, each] of [["one tab", one], ["the other", other]]) {
                        await waitFor(async () => (await shownEntries(each)).length === expected.length,
                            `${name} to show ${expected.length} rolls`);
                    }
                }
                for (const each of [one, other]) {
                    const shown = await shownEntries(each);
                    assert.deepEqual(shown.map(({ text }) => expected.findIndex((line) => text.includes(line))), [0, 1, 2, 3]);
                }
                await open(page, PAGE_URL);
                const kept = await shownEntries(page);
                assert.deepEqual(kept.map(({ text }) => expected.findIndex((line) => text.includes(line))), [0, 1, 2, 3]);
                // A tab that missed the event catches up when it is turned to:
                // another tab's roll, written as the page writes it, which
                // tells no event to the page that writes it.
                await one.evaluate(() => {
                    localStorage.setItem("textdice-log:4", JSON.stringify(["uvwxy", "1D6", 1, " 1, 2", Date.now(), 0]));
                    localStorage.setItem("textdice-log", JSON.stringify({ first: 0, next: 5 }));
                    window.dispatchEvent(new Event("focus"));
                });
                assert.match((await shownEntries(one))[0].text, /テキスト：uvwxy/u);
                // Clearing in one clears the other's list too.
                await tap(one, "LogClear");
                await tap(one, "LogClearYes");
                await waitFor(async () => (await shownEntries(other)).length === 0, "the other tab's list to be cleared");
            } finally {
                await other.close();
                await one.close();
            }
        });

        it("reads a log as this page's earlier release kept it", async () => {
            // Entries 95 to 204: a chunk holding its first five as dropped,
            // a full one, and five apart.
            const packed = (number) => [`記録 ${number}`, KINDS[number % KINDS.length], number, " 1, 2",
                Date.UTC(2026, 11, 13, 12, 0, number % 60), number === 200 ? "理由" : 0];
            const keys = {
                "textdice-log": JSON.stringify({ first: 95, next: 205 }),
                "textdice-log:c:0": JSON.stringify(Array.from({ length: 100 }, (_, i) => (i < 95 ? null : packed(i)))),
                "textdice-log:c:1": JSON.stringify(Array.from({ length: 100 }, (_, i) => packed(100 + i))),
                ...Object.fromEntries(Array.from({ length: 5 }, (_, i) => [`textdice-log:${200 + i}`, JSON.stringify(packed(200 + i))])),
            };
            await page.evaluate((stored) => {
                for (const [key, value] of Object.entries(stored)) {
                    localStorage.setItem(key, value);
                }
            }, keys);
            await open(page, PAGE_URL);
            await page.evaluate(catchOutputs);
            const shown = await shownEntries(page);
            assert.equal(shown.length, 100);
            assert.match(shown[0].text, /記録 204/u);
            assert.match(shown[4].text, /記録 200.*リンクなし：理由/u);
            assert.match(shown[99].text, /記録 105/u);
            await tap(page, "LogExport");
            const [file] = await waitFor(() => page.evaluate(() => window.textdiceOutputs.files.length > 0 &&
                window.textdiceOutputs.files), "the exported file");
            const lines = file.trim().split("\n").map((line) => JSON.parse(line));
            assert.deepEqual(lines.map(({ text }) => text), Array.from({ length: 110 }, (_, i) => `記録 ${95 + i}`));
            assert.deepEqual(lines[0], { text: "記録 95", kind: KINDS[95 % KINDS.length], seed: 95, results: [1, 2],
                time: new Date(Date.UTC(2026, 11, 13, 12, 0, 35)).toISOString() });
            // さらに表示 shows the rest, and a new roll goes after the newest.
            await tap(page, "LogMore");
            await waitFor(async () => (await shownEntries(page)).length === 110, "the rest of the log");
            await roll("abcde", ROLL_BUTTONS[0]);
            // The list stays as long as it was.
            const after = await shownEntries(page);
            assert.deepEqual([after.length, after[1].text.includes("記録 204"), after.at(-1).text.includes("記録 96")],
                [110, true, true]);
        });

        it("comes after the form in tab order, every control named, and keeps axe-core clean", async () => {
            const order = [];
            await page.$eval(`#${FOCUSABLE.at(-1)}`, (element) => element.focus());
            for (let i = 0; i < 5; ++i) {
                await page.keyboard.press("Tab");
                order.push(await active(page));
            }
            assert.deepEqual(order.slice(0, 3), ["LogExport", "LogCopy", "LogClear"]);
            assert.ok(order.includes("LogImport"), order.join());
            const views = [["empty", await axeViolations(page)]];
            await typeInto(page, "Text1", "abcde");
            await press(page, ROLL_BUTTONS[0], "mouse");
            await roll("巣".repeat(1001), ROLL_BUTTONS[1]);
            views.push(["with entries", await axeViolations(page)]);
            await importFile(page, "edited.jsonl", `${JSON.stringify({ text: "abcde", kind: "1D6", results: [1] })}\nnot json`);
            views.push(["checked", await axeViolations(page)]);
            await tap(page, "LogClear");
            views.push(["asking", await axeViolations(page)]);
            await page.setViewport(viewportOptions(browserName, { width: 460, height: 640, touch: false }));
            views.push(["narrow", await axeViolations(page)]);
            await page.setViewport(viewportOptions(browserName, { width: 1280, height: 800, touch: false }));
            assert.deepEqual(views.filter(([, violations]) => violations.length > 0), []);
        });
    });
}
