// The installed npm package in one runtime or bundler of the table below:
// each loads it as its users would, runs the checks of cases.js (every
// recorded seed and kind, the helpers) and hands back their outcome, which
// must have checked every recorded roll and found nothing wrong.
// Usage: node runtimes.mjs NAME   with TEXTDICE_CONSUMER naming the scratch
// project of scratch.mjs (CTest sets it); the tools are this folder's npm
// packages, at the versions that package-lock.json pins.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { required } from "./recorded.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const consumer = required("TEXTDICE_CONSUMER");
const recordedCount = JSON.parse(readFileSync(join(consumer, "recorded.json"), "utf8")).length;
const tool = (name) => join(here, "node_modules", ".bin", name);
const TIMEOUT_MS = 300000;

// Runs a program in the scratch project; its standard output.
function run(program, args, { cwd = consumer, env = {} } = {}) {
    const result = spawnSync(program, args, { cwd, encoding: "utf8", timeout: TIMEOUT_MS,
        env: { ...process.env, NO_COLOR: "1", ...env } });
    assert.equal(result.status, 0, `${program} ${args.join(" ")} failed:\n${result.stdout}\n${result.stderr}`);
    return result.stdout;
}

// The outcome that a probe printed as its last line.
function assertPassed(label, output) {
    const lines = output.trim().split("\n");
    const outcome = JSON.parse(lines[lines.length - 1]);
    assert.deepEqual(outcome.problems, [], `${label}: ${outcome.problemCount} problems`);
    assert.equal(outcome.checked, recordedCount, `${label}: not every recorded roll was checked`);
    console.log(`${label}: ${outcome.checked} rolls and the helpers as recorded`);
}

function folder(name) {
    const path = join(consumer, name);
    rmSync(path, { recursive: true, force: true });
    mkdirSync(path);
    return path;
}

// A bundle must hold nothing of the machine that made it: no folder of this
// build (a path inlined from import.meta.url or __dirname), no file reading.
function assertPortable(label, path, { commonJs = false } = {}) {
    const bundle = readFileSync(path, "utf8");
    for (const machine of [consumer, here, dirname(dirname(here))]) {
        assert.ok(!bundle.includes(machine), `${label} holds the path ${machine}`);
    }
    assert.ok(!/file:\/\//.test(bundle), `${label} holds a file: URL`);
    assert.ok(!bundle.includes("readFileSync"), `${label} reads a file`);
    assert.equal(bundle.includes("module.exports = { kinds"), commonJs, `${label} took the wrong entry`);
}

// What a bundle entry imports: the package, the checks and the table.
const ENTRY = `import * as textdice from "textdice";
import { checkPackage } from "../cases.mjs";
import recorded from "../recorded.json";
console.log(JSON.stringify(checkPackage(textdice, recorded)));
`;
const REQUIRE_ENTRY = `const textdice = require("textdice");
const { checkPackage } = require("../cases.cjs");
console.log(JSON.stringify(checkPackage(textdice, require("../recorded.json"))));
`;

const RUNTIMES = {
    // Debian's node: import and require.
    node() {
        assertPassed("node, import", run(process.execPath, ["probe.mjs"]));
        assertPassed("node, require", run(process.execPath, ["probe.cjs"]));
    },
    // The current LTS release, from npm's node package.
    node_lts() {
        const version = run(tool("node"), ["--version"]).trim();
        assertPassed(`node ${version}, import`, run(tool("node"), ["probe.mjs"]));
        assertPassed(`node ${version}, require`, run(tool("node"), ["probe.cjs"]));
    },
    deno() {
        assertPassed("deno, import", run(tool("deno"), ["run", "--allow-read", "probe.mjs"]));
        assertPassed("deno, require", run(tool("deno"), ["run", "--allow-read", "probe.cjs"]));
        // With no permission at all: the CommonJS entry must read no file.
        // The checks and the table come inline, as reading them would need one.
        const cases = readFileSync(join(here, "cases.js"), "utf8");
        const recorded = readFileSync(join(consumer, "recorded.json"), "utf8");
        writeFileSync(join(consumer, "probe-no-read.cjs"), `"use strict";\n${cases}\n` +
            `console.log(JSON.stringify(checkPackage(require("textdice"), ${recorded})));\n`);
        assertPassed("deno, require with no permissions", run(tool("deno"), ["run", "--no-prompt", "probe-no-read.cjs"]));
    },
    bun() {
        assertPassed("bun, import", run(tool("bun"), ["probe.mjs"]));
        assertPassed("bun, require", run(tool("bun"), ["probe.cjs"]));
    },
    // Cloudflare's runtime, which refuses to compile WebAssembly from bytes:
    // a worker of the package's ES module, tested by workerd's own runner.
    workerd() {
        const path = folder("workerd");
        writeFileSync(join(path, "worker.mjs"), `import * as textdice from "textdice";
import { checkPackage } from "cases.mjs";
import recorded from "recorded.json";
export default {
    async test() {
        const outcome = checkPackage(textdice, recorded);
        console.log(JSON.stringify(outcome));
        if (outcome.problemCount !== 0 || outcome.checked !== recorded.length) {
            throw new Error(JSON.stringify(outcome));
        }
    },
};
`);
        writeFileSync(join(path, "config.capnp"), `using Workerd = import "/workerd/workerd.capnp";
const config :Workerd.Config = (services = [(name = "main", worker = .worker)]);
const worker :Workerd.Worker = (
  modules = [
    (name = "worker", esModule = embed "worker.mjs"),
    (name = "textdice", esModule = embed "../node_modules/textdice/textdice.mjs"),
    (name = "cases.mjs", esModule = embed "../cases.mjs"),
    (name = "recorded.json", json = embed "../recorded.json"),
  ],
  compatibilityDate = "2025-01-01",
);
`);
        const result = spawnSync(tool("workerd"), ["test", "config.capnp"], { cwd: path, encoding: "utf8",
            timeout: TIMEOUT_MS });
        const output = `${result.stdout}\n${result.stderr}`;
        assert.equal(result.status, 0, `workerd test failed:\n${output}`);
        assert.match(output, /\[ PASS \] main\b/, output);
        assertPassed("workerd", output.split("\n").filter((line) => line.includes("checked")).pop()
            .replace(/^[^{]*/, ""));
    },
    // esbuild's formats for browsers and old targets, each bundle run by node.
    esbuild() {
        const path = folder("esbuild");
        writeFileSync(join(path, "entry.mjs"), ENTRY);
        writeFileSync(join(path, "entry.cjs"), REQUIRE_ENTRY);
        // The CommonJS entry itself, by its path (bundlers otherwise take the
        // ES module), as a bundler for browsers would meet it.
        writeFileSync(join(path, "entry-cjs.cjs"),
            REQUIRE_ENTRY.replace(`require("textdice")`, `require("../node_modules/textdice/textdice.cjs")`));
        for (const [label, entry, args, out] of [
            ["iife, the CommonJS entry", "entry-cjs.cjs", ["--format=iife", "--platform=browser"], "cjs-entry.cjs"],
            ["iife", "entry.mjs", ["--format=iife"], "iife.cjs"],
            ["cjs", "entry.mjs", ["--format=cjs"], "cjs.cjs"],
            ["esm es2020", "entry.mjs", ["--format=esm", "--target=es2020"], "es2020.mjs"],
            ["iife es2020, require", "entry.cjs", ["--format=iife", "--target=es2020"], "require.cjs"],
            ["cjs for node, require", "entry.cjs", ["--format=cjs", "--platform=node"], "node.cjs"],
        ]) {
            run(tool("esbuild"), [entry, "--bundle", `--outfile=${out}`, "--log-level=warning", ...args], { cwd: path });
            assertPortable(`esbuild ${label}`, join(path, out), { commonJs: entry === "entry-cjs.cjs" });
            assertPassed(`esbuild ${label}`, run(process.execPath, [join(path, out)]));
        }
    },
    // webpack's production build for the web, with import and with require.
    async webpack() {
        const path = folder("webpack");
        writeFileSync(join(path, "entry.mjs"), ENTRY);
        writeFileSync(join(path, "entry.cjs"), REQUIRE_ENTRY);
        const { default: webpack } = await import("webpack");
        for (const entry of ["entry.mjs", "entry.cjs"]) {
            const out = entry.replace(/^entry\./, "bundle-").replace(/[mc]js$/, "cjs");
            const stats = await new Promise((resolve, reject) => webpack({
                mode: "production", target: "web", context: path, entry: `./${entry}`,
                output: { path, filename: out }, performance: { hints: false },
            }, (error, result) => (error ? reject(error) : resolve(result))));
            assert.ok(!stats.hasErrors(), stats.toString("errors-only"));
            assertPortable(`webpack ${entry}`, join(path, out));
            assertPassed(`webpack ${entry}`, run(process.execPath, [join(path, out)]));
        }
    },
    // Jest's default configuration: no configuration file, CommonJS tests.
    jest() {
        const path = folder("jest");
        writeFileSync(join(path, "package.json"), `${JSON.stringify({ name: "jest-consumer", private: true })}\n`);
        writeFileSync(join(path, "textdice.test.js"), `const textdice = require("textdice");
const { checkPackage } = require("../cases.cjs");
const recorded = require("../recorded.json");

test("the recorded rolls and the helpers", () => {
    const outcome = checkPackage(textdice, recorded);
    expect(outcome.problems).toEqual([]);
    expect(outcome.checked).toBe(recorded.length);
    console.log(JSON.stringify(outcome));
});
`);
        const result = spawnSync(process.execPath, [join(here, "node_modules", "jest", "bin", "jest.js"), "--ci"],
            { cwd: path, encoding: "utf8", timeout: TIMEOUT_MS });
        const output = `${result.stdout}\n${result.stderr}`;
        assert.equal(result.status, 0, `jest failed:\n${output}`);
        assert.match(output, /Tests: +1 passed, 1 total/, output);
        assertPassed("jest", output.split("\n").filter((line) => line.includes('"checked"')).pop().trim());
    },
};


if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const name = process.argv[2];
    if (!RUNTIMES[name]) {
        console.error(`usage: node runtimes.mjs ${Object.keys(RUNTIMES).join("|")}`);
        process.exit(2);
    }
    await RUNTIMES[name]();
}
