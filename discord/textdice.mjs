// What the app takes from the npm package, built by the web tree
// (./scripts/build-web.sh). roll and kinds are the package's own; parseKind,
// linkOf and tooShortMessage stand in here for the package's helpers of the
// same names and contracts until it exports them, when this file becomes
// plain re-exports.
import { kinds } from "../build-web/wasm/npm/package/textdice.js";

export { roll, kinds } from "../build-web/wasm/npm/package/textdice.js";

/** The answer to a text shorter than five UTF-16 code units, as the window gives it. */
export const tooShortMessage = "文字列は５文字以上必要です。";

/**
 * The kind that s names, in any case, or null.
 * @param {unknown} s
 * @returns {import("../build-web/wasm/npm/package/textdice.js").Kind | null}
 */
export function parseKind(s) {
    if (typeof s !== "string") {
        return null;
    }
    const upper = s.toUpperCase();
    return kinds.find((kind) => kind === upper) ?? null;
}

/**
 * The roll link that opens this roll in the page at page, or null when the
 * text holds a lone surrogate (which UTF-8, and so the link, cannot carry).
 * @param {string} text
 * @param {string} kind
 * @param {string} page
 * @returns {string | null}
 */
export function linkOf(text, kind, page) {
    if (/\p{Cs}/u.test(text)) {
        return null;
    }
    return `${page}#${new URLSearchParams({ kind, text })}`;
}
