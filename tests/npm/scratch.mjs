// Makes a scratch project that installs the packed textdice tarball as a
// user's project would, by name and offline (the package has no
// dependencies), with this suite's test and TypeScript consumer beside it, so
// that both import "textdice" through the installed package's exports map.
// Usage: node scratch.mjs TARBALL FOLDER
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const [tarball, folder] = process.argv.slice(2).map((path) => resolve(path));
if (!folder) {
    console.error("usage: node scratch.mjs TARBALL FOLDER");
    process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
rmSync(folder, { recursive: true, force: true });
mkdirSync(folder, { recursive: true });
writeFileSync(join(folder, "package.json"),
    `${JSON.stringify({ name: "textdice-consumer", private: true, type: "module" }, null, 2)}\n`);
for (const file of ["api.test.mjs", "recorded.mjs", "consumer.ts", "tsconfig.json"]) {
    copyFileSync(join(here, file), join(folder, file));
}
execFileSync("npm", ["install", "--offline", "--no-audit", "--no-fund", "--loglevel=error", tarball],
    { cwd: folder, stdio: "inherit" });
