// What the app takes from the npm package, as the web tree builds it
// (./scripts/build-web.sh): every number and helper is the package's own, so
// the answers are the page's and the roller's. One path to change if the
// package moves; esbuild (wrangler deploy) bundles it like any other module.
export { kinds, linkOf, parseKind, roll, tooShortMessage } from "../build-web/wasm/npm/package/textdice.mjs";

/** @typedef {import("../build-web/wasm/npm/package/textdice.mjs").Kind} Kind */
/** @typedef {import("../build-web/wasm/npm/package/textdice.mjs").Roll} Roll */
