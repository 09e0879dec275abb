// The installed npm package in Chromium, Firefox and WebKit, under a policy
// that allows scripts from the page's own origin alone (no eval, no
// WebAssembly, no request elsewhere): imported as a plain ES module on the
// main thread, in a module worker and in a classic worker (by import()), and
// bundled by Vite's default build, its workers included. Each runs the checks
// of cases.js: every recorded seed and kind, and the helpers.
// TEXTDICE_CONSUMER names the scratch project of scratch.mjs (the package
// installed, cases.mjs, recorded.json); TEXTDICE_BROWSERS may name fewer
// browsers than the three.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, extname, join, normalize } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { close, launch, waitFor } from "../web/browsers.mjs";
import { required } from "./recorded.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const CONSUMER = required("TEXTDICE_CONSUMER");
const PACKAGE = join(CONSUMER, "node_modules", "textdice");
const BROWSERS = (process.env.TEXTDICE_BROWSERS || "chromium firefox webkit").split(/\s+/).filter(Boolean);
const POLICY = "default-src 'none'; script-src 'self'; img-src data:";
const recordedCount = JSON.parse(readFileSync(join(CONSUMER, "recorded.json"), "utf8")).length;

// What each page's script leaves in window.outcome: the checks' outcome on
// the main thread and in each worker, or what failed; and any violation of
// the policy in window.violations.
const REPORT = `
window.violations = [];
document.addEventListener("securitypolicyviolation", (event) => window.violations.push(event.violatedDirective));
const fromWorker = (worker) => new Promise((resolve) => {
    worker.onmessage = (event) => resolve(event.data);
    worker.onerror = (event) => resolve({ checked: 0, problems: ["worker: " + event.message], problemCount: 1 });
});
`;

const WORKER_MAIN = `import * as textdice from "./textdice.mjs";
import { checkPackage } from "./cases.mjs";
import recorded from "./recorded.js";
${REPORT}
Promise.all([fromWorker(new Worker("module-worker.js", { type: "module" })), fromWorker(new Worker("classic-worker.js"))])
    .then(([moduleWorker, classicWorker]) => {
        window.outcome = { main: checkPackage(textdice, recorded), moduleWorker, classicWorker };
    });
`;

// The package as a page serves it: its own files beside the page's.
const PLAIN = {
    "/index.html": '<!doctype html><meta charset="utf-8"><title>textdice</title><link rel="icon" href="data:,"><script type="module" src="main.js"></script>',
    "/main.js": WORKER_MAIN,
    "/module-worker.js": `import * as textdice from "./textdice.mjs";
import { checkPackage } from "./cases.mjs";
import recorded from "./recorded.js";
postMessage(checkPackage(textdice, recorded));
`,
    "/classic-worker.js": `Promise.all([import("./textdice.mjs"), import("./cases.mjs"), import("./recorded.js")])
    .then(([textdice, { checkPackage }, { default: recorded }]) => postMessage(checkPackage(textdice, recorded)))
    .catch((error) => postMessage({ checked: 0, problems: [String(error)], problemCount: 1 }));
`,
    "/textdice.mjs": () => readFileSync(join(PACKAGE, "textdice.mjs")),
    "/cases.mjs": () => readFileSync(join(CONSUMER, "cases.mjs")),
    "/recorded.js": () => `export default ${readFileSync(join(CONSUMER, "recorded.json"), "utf8")};\n`,
};

// A Vite project of the same page, built with Vite's defaults (workers as
// classic scripts): the built folder.
function buildWithVite() {
    const project = join(CONSUMER, "vite");
    rmSync(project, { recursive: true, force: true });
    mkdirSync(project);
    writeFileSync(join(project, "index.html"), PLAIN["/index.html"].replace('src="main.js"', 'src="./main.js"'));
    const imports = `import * as textdice from "textdice";
import { checkPackage } from "../cases.mjs";
import recorded from "../recorded.json";
`;
    writeFileSync(join(project, "main.js"), `${imports}${REPORT}
Promise.all([
    fromWorker(new Worker(new URL("./worker.js", import.meta.url), { type: "module" })),
    fromWorker(new Worker(new URL("./worker.js", import.meta.url))),
]).then(([moduleWorker, classicWorker]) => {
    window.outcome = { main: checkPackage(textdice, recorded), moduleWorker, classicWorker };
});
`);
    writeFileSync(join(project, "worker.js"), `${imports}postMessage(checkPackage(textdice, recorded));\n`);
    const result = spawnSync(join(here, "node_modules", ".bin", "vite"), ["build", "--logLevel", "warn"],
        { cwd: project, encoding: "utf8", timeout: 300000 });
    assert.equal(result.status, 0, `vite build failed:\n${result.stdout}\n${result.stderr}`);
    return join(project, "dist");
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript" };

// Serves files (a path to its contents, or to a function that reads them) or
// a folder, every answer under the policy.
function server(files, folder) {
    return createServer((request, response) => {
        let path = new URL(request.url, "http://localhost").pathname;
        path = path === "/" ? "/index.html" : path;
        let body;
        try {
            if (files) {
                body = typeof files[path] === "function" ? files[path]() : files[path];
            } else if (!normalize(path).includes("..")) {
                body = readFileSync(join(folder, normalize(path)));
            }
        } catch {
            // not served
        }
        if (body === undefined) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { "content-type": TYPES[extname(path)] || "application/octet-stream",
            "content-security-policy": POLICY }).end(body);
    });
}

async function listen(serving) {
    await new Promise((resolve) => serving.listen(0, "127.0.0.1", resolve));
    return `http://127.0.0.1:${serving.address().port}/`;
}

describe("the npm package in browsers", () => {
    const sites = {};
    const servers = [];
    before(async () => {
        for (const [name, serving] of [["plain", server(PLAIN)], ["Vite", server(null, buildWithVite())]]) {
            servers.push(serving);
            sites[name] = await listen(serving);
        }
    });
    after(() => servers.forEach((serving) => serving.close()));

    for (const name of BROWSERS) {
        describe(name, () => {
            let browser;
            let page;
            before(async () => {
                browser = await launch(name);
                page = await browser.newPage();
            });
            after(async () => {
                if (browser) {
                    await close(browser);
                }
            });

            for (const site of ["plain", "Vite"]) {
                it(`gives the recorded rolls on the main thread and in workers (${site})`, async () => {
                    await page.goto(sites[site]);
                    const outcome = await waitFor(() => page.evaluate(() => window.outcome ?? null),
                        `the checks to finish (${site})`);
                    for (const [where, { checked, problems, problemCount }] of Object.entries(outcome)) {
                        assert.deepEqual(problems, [], `${where}: ${problemCount} problems`);
                        assert.equal(checked, recordedCount, `${where}: not every recorded roll was checked`);
                    }
                    assert.deepEqual(Object.keys(outcome).sort(), ["classicWorker", "main", "moduleWorker"]);
                    assert.deepEqual(await page.evaluate(() => window.violations), [], "the policy was violated");
                });
            }
        });
    }
});
