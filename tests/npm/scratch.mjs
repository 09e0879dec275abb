// Makes a scratch project that installs the packed textdice tarball as a
// user's project would, by name and offline (the package has no
// dependencies), with this suite's tests and TypeScript consumer beside it,
// so that they import "textdice" through the installed package's exports map;
// and what every runtime's check shares (runtimes.mjs): the checks of
// cases.js as an ES module and as a CommonJS one, and the recorded table as
// recorded.json; and the TypeScript examples of the installed package's
// README as readme-N.ts, which tsc checks with consumer.ts.
// Usage: node scratch.mjs TARBALL FOLDER DATA   (DATA: tests/data)
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { recordedRolls } from "./recorded.mjs";

const [tarball, folder, data] = process.argv.slice(2).map((path) => resolve(path));
if (!data) {
    console.error("usage: node scratch.mjs TARBALL FOLDER DATA");
    process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
rmSync(folder, { recursive: true, force: true });
mkdirSync(folder, { recursive: true });
writeFileSync(join(folder, "package.json"),
    `${JSON.stringify({ name: "textdice-consumer", private: true, type: "module" }, null, 2)}\n`);
for (const file of ["api.test.mjs", "recorded.mjs", "consumer.ts", "consumer-require.cts", "probe.mjs", "probe.cjs"]) {
    copyFileSync(join(here, file), join(folder, file));
}
const cases = readFileSync(join(here, "cases.js"), "utf8");
writeFileSync(join(folder, "cases.mjs"), `${cases}\nexport { checkPackage };\n`);
writeFileSync(join(folder, "cases.cjs"), `"use strict";\n${cases}\nmodule.exports = { checkPackage };\n`);
writeFileSync(join(folder, "recorded.json"), JSON.stringify(recordedRolls(data)
    .map(({ text, kind, seed, line }) => [text, kind, seed, line])));
execFileSync("npm", ["install", "--offline", "--no-audit", "--no-fund", "--loglevel=error", tarball],
    { cwd: folder, stdio: "inherit" });

const readme = readFileSync(join(folder, "node_modules", "textdice", "README.md"), "utf8");
const examples = Array.from(readme.matchAll(/^```ts\n(.*?)^```$/gms), ([, code]) => code);
if (examples.length === 0) {
    throw new Error("the README has no TypeScript example");
}
const tsconfig = JSON.parse(readFileSync(join(here, "tsconfig.json"), "utf8"));
examples.forEach((code, index) => {
    writeFileSync(join(folder, `readme-${index + 1}.ts`), code);
    tsconfig.files.push(`readme-${index + 1}.ts`);
});
writeFileSync(join(folder, "tsconfig.json"), `${JSON.stringify(tsconfig, null, 2)}\n`);
