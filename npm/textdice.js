// textdice: twenty dice results from any text, the same for the same text in
// every version. The rolls are the desktop programs' own engine compiled to
// WebAssembly (engine.js, with the WebAssembly inlined, so that no file path
// or fetch is needed). It is instantiated before this module's import
// resolves, so every function here is synchronous.
import createEngine from "./engine.js";

const engine = await createEngine();

// The engine keeps one answer at fixed addresses in a memory that never grows,
// so these views stay valid.
const SEED_UNITS = engine._textdice_seed_unit_count();
const NO_SEED = engine._textdice_no_seed();
const textUnits = new Uint16Array(engine.HEAPU16.buffer, engine._textdice_text(), SEED_UNITS);
const results = new Int16Array(engine.HEAP16.buffer, engine._textdice_results(), engine._textdice_roll_count());

// ASCII from the engine's memory.
function ascii(address, length) {
    return String.fromCharCode.apply(null, engine.HEAPU8.subarray(address, address + length));
}

/** The kinds of roll, as the buttons of the window name them. */
export const kinds = Object.freeze(Array.from({ length: engine._textdice_kind_count() },
    (_, kind) => ascii(engine._textdice_kind_caption(kind), engine._textdice_kind_caption_length(kind))));
const kindIndex = new Map(kinds.map((kind, index) => [kind, index]));

// The wrong value as a TypeError names it: a string quoted, a number with its value.
function describe(value) {
    if (typeof value === "string") {
        return JSON.stringify(value);
    }
    if (value === null || value === undefined || typeof value === "symbol") {
        return String(value);
    }
    if (typeof value === "object") {
        return Array.isArray(value) ? "an array" : "an object";
    }
    return typeof value === "function" ? "a function" : `${typeof value} ${value}`;
}

// Copies the units of text that the seed reads (the engine reads the first
// SEED_UNITS alone) and returns how many there are.
function load(text, caller) {
    if (typeof text !== "string") {
        throw new TypeError(`textdice.${caller}: text must be a string, got ${describe(text)}`);
    }
    const length = Math.min(text.length, SEED_UNITS);
    for (let unit = 0; unit < length; ++unit) {
        textUnits[unit] = text.charCodeAt(unit);
    }
    return length;
}

/**
 * The text's seed (-495 to 495), as `textdice-roll --seed` prints it, or null
 * when the text is shorter than five UTF-16 code units.
 */
export function seedOf(text) {
    const seed = engine._textdice_seed(load(text, "seedOf"));
    return seed === NO_SEED ? null : seed;
}

/**
 * Twenty results of kind for text: { kind, seed, results, line }, where line
 * is the text the window shows, or null when the text is shorter than five
 * UTF-16 code units.
 */
export function roll(text, kind) {
    const length = load(text, "roll");
    const index = kindIndex.get(kind);
    if (index === undefined) {
        throw new TypeError(`textdice.roll: kind must be one of ${kinds.map((name) => `"${name}"`).join(", ")}, got ${describe(kind)}`);
    }
    const seed = engine._textdice_roll(index, length);
    if (seed === NO_SEED) {
        return null;
    }
    return { kind, seed, results: Array.from(results), line: ascii(engine._textdice_line(), engine._textdice_line_length()) };
}
