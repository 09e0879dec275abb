// Loads two pages alternately in headless Chromium and prints the median time
// from navigation to the page's "textdice-ready" mark for each, and the ratio.
// Usage: node web_startup.mjs PAGE BASELINE-PAGE [LOADS]
import { pathToFileURL } from "node:url";
import { close, launch, waitFor } from "../tests/web/browsers.mjs";

const [pagePath, baselinePath, loadsArgument] = process.argv.slice(2);
if (!pagePath || !baselinePath) {
    console.error("usage: node web_startup.mjs PAGE BASELINE-PAGE [LOADS]");
    process.exit(2);
}
const pages = { textdice: pathToFileURL(pagePath).href, baseline: pathToFileURL(baselinePath).href };
const loads = Number(loadsArgument ?? 10);
const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const browser = await launch("chromium");
const times = { textdice: [], baseline: [] };
try {
    const page = await browser.newPage();
    // One unmeasured load of each warms the file and font caches.
    for (let run = 0; run <= loads; ++run) {
        for (const [name, url] of Object.entries(pages)) {
            await page.goto("about:blank");
            await page.goto(url);
            const mark = await waitFor(() => page.evaluate(() => {
                const marks = performance.getEntriesByName("textdice-ready");
                return marks.length > 0 && marks[0].startTime;
            }), `${name} to be ready`, 30000);
            if (run > 0) {
                times[name].push(mark);
            }
        }
    }
} finally {
    await close(browser);
}
const medians = Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)]));
for (const [name, values] of Object.entries(times)) {
    console.log(`${name.padEnd(9)} median ${medians[name].toFixed(1)} ms to the first possible roll (${values.map((t) => t.toFixed(1)).join(" ")})`);
}
console.log(`ratio: ${(medians.textdice / medians.baseline).toFixed(2)} (goal: within 1.3); of the fastest loads: ${(Math.min(...times.textdice) / Math.min(...times.baseline)).toFixed(2)} (less moved by a busy machine)`);
