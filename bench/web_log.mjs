// The roll log's costs in headless Chromium at a 4× CPU throttle (CDP), as on
// a slow phone: the time from navigation to the first possible roll (the
// "textdice-ready" mark) and to the log shown ("textdice-log") with an empty
// log and with 10,000 entries, and the
// time to check a file of 10,000 lines of textdice-roll --json (the page's
// "textdice-check" measure, and until its summary shows). Medians.
// Usage: node web_log.mjs PAGE TEXTDICE-ROLL [RUNS]
import { spawnSync } from "node:child_process";
import { pathToFileURL } from "node:url";
import { kinds } from "../build-web/wasm/npm/package/textdice.mjs";
import { close, launch, waitFor } from "../tests/web/browsers.mjs";

const [pagePath, roller, runsArgument] = process.argv.slice(2);
if (!pagePath || !roller) {
    console.error("usage: node web_log.mjs PAGE TEXTDICE-ROLL [RUNS]");
    process.exit(2);
}
const url = pathToFileURL(pagePath).href;
const runs = Number(runsArgument ?? 5);
const median = (values) => values.toSorted((a, b) => a - b)[Math.floor(values.length / 2)];

// 10,000 lines of the roller's own output, kinds in turn.
const texts = Array.from({ length: 10000 }, (_, i) => `行 ${i} ドラゴンの巣`);
const file = kinds.flatMap((kind, k) => spawnSync(roller, ["--json", kind], {
    input: `${texts.filter((_, i) => i % kinds.length === k).join("\n")}\n`, encoding: "utf8" }).stdout.trim().split("\n")).join("\n");

const browser = await launch("chromium");
try {
    const page = await browser.newPage();
    const ready = async () => {
        await page.goto("about:blank");
        await page.goto(url, { timeout: 300000 });
        return waitFor(() => page.evaluate(() => {
            const marks = ["textdice-ready", "textdice-log"].map((name) => performance.getEntriesByName(name)[0]);
            return marks.every(Boolean) && marks.map((mark) => mark.startTime);
        }), "the page to be ready and its log shown", 60000);
    };
    await ready();
    await page.evaluate(() => localStorage.clear());
    const session = await page.createCDPSession();
    await session.send("Emulation.setCPUThrottlingRate", { rate: 4 });

    const empty = [];
    const emptyLog = [];
    for (let run = 0; run < runs; ++run) {
        const [roll, log] = await ready();
        empty.push(roll);
        emptyLog.push(log);
    }

    // 10,000 rolls as the form's script reports them to the log (clicks
    // would also write the address each time, which the browser slows),
    // unthrottled.
    await session.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    await page.evaluate((kindNames) => {
        for (let i = 0; i < 10000; ++i) {
            const text = `ロール ${i} ドラゴンの巣`;
            const kind = kindNames[i % kindNames.length];
            const output = Array.from({ length: 20 }, (_, k) => ` ${1 + ((i + k) % 6)}`).join(",");
            document.dispatchEvent(new CustomEvent("textdice-roll", { detail: { text, kind, seed: i % 991 - 495,
                output, link: `#${new URLSearchParams({ kind, text })}`, reason: null } }));
        }
    }, kinds);
    await page.goto("about:blank", { timeout: 300000 });
    await session.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    const full = [];
    const fullLog = [];
    for (let run = 0; run < runs; ++run) {
        const [roll, log] = await ready();
        full.push(roll);
        fullLog.push(log);
    }

    const check = [];
    const shown = [];
    for (let run = 0; run < runs; ++run) {
        const [measured, total] = await page.evaluate((contents) => new Promise((resolve) => {
            const summary = document.getElementById("LogCheckSummary");
            summary.textContent = "";
            const started = performance.now();
            new MutationObserver((_, observer) => {
                if (summary.textContent !== "") {
                    observer.disconnect();
                    // After the list is laid out and painted.
                    requestAnimationFrame(() => setTimeout(() => resolve([
                        performance.getEntriesByName("textdice-check").at(-1).duration,
                        performance.now() - started])));
                }
            }).observe(summary, { childList: true, characterData: true, subtree: true });
            const input = document.getElementById("LogImport");
            const files = new DataTransfer();
            files.items.add(new File([contents], "roller.jsonl"));
            input.files = files.files;
            input.dispatchEvent(new Event("change"));
        }), file);
        check.push(measured);
        shown.push(total);
    }
    const summary = await page.$eval("#LogCheckSummary", (element) => element.textContent);
    await page.evaluate(() => localStorage.clear());
    console.log("Chromium, 4x CPU throttle, medians of", runs);
    console.log(`navigation to first possible roll, empty log:     ${median(empty).toFixed(0)} ms (${empty.map((t) => t.toFixed(0)).join(" ")})`);
    console.log(`navigation to first possible roll, 10,000 rolls:  ${median(full).toFixed(0)} ms (${full.map((t) => t.toFixed(0)).join(" ")})`);
    console.log(`navigation to the log shown, empty log:          ${median(emptyLog).toFixed(0)} ms (${emptyLog.map((t) => t.toFixed(0)).join(" ")})`);
    console.log(`navigation to the log shown, 10,000 rolls:       ${median(fullLog).toFixed(0)} ms (${fullLog.map((t) => t.toFixed(0)).join(" ")})`);
    console.log(`checking 10,000 lines: ${median(check).toFixed(0)} ms (${check.map((t) => t.toFixed(0)).join(" ")}), ` +
        `until the list is shown ${median(shown).toFixed(0)} ms (goal: under 1 s)`);
    console.log(`check summary: ${summary}`);
} finally {
    await close(browser);
}
