// textdice: twenty dice results from any text, the same for the same text in
// every version. The rolls are the desktop programs' own engine compiled to
// WebAssembly (engine.js, with the WebAssembly inlined, so that no file path
// or fetch is needed). It is instantiated before this module's import
// resolves, so every function here is synchronous.
import createEngine from "./engine.js";

const engine = await createEngine();

const MIN_SEED = engine._textdice_min_seed();
const NO_SEED = engine._textdice_no_seed();
// The engine's one answer lies at fixed addresses in a memory that never grows.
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

function checkText(text, caller) {
    if (typeof text !== "string") {
        throw new TypeError(`textdice.${caller}: text must be a string, got ${describe(text)}`);
    }
}

// The engine reads a text's length and its first five units alone; it is
// handed no more (charCodeAt past the end gives NaN, which arrives as 0 and
// is not read).
const wasmSeed = engine._textdice_seed;
function engineSeed(text) {
    return wasmSeed(text.length, text.charCodeAt(0), text.charCodeAt(1), text.charCodeAt(2),
        text.charCodeAt(3), text.charCodeAt(4));
}

// Each seed and kind's answer, rolled by the engine on first use: it depends
// on nothing else. Answers are frozen, so that they can be handed out again
// and again without a copy. Indexed by (seed - MIN_SEED) * kinds + kind.
const answers = new Array((engine._textdice_max_seed() - MIN_SEED + 1) * kinds.length).fill(null);

function answerOf(text, seed, index) {
    const slot = (seed - MIN_SEED) * kinds.length + index;
    let answer = answers[slot];
    if (answer === null) {
        engine._textdice_roll(index, text.length, text.charCodeAt(0), text.charCodeAt(1), text.charCodeAt(2),
            text.charCodeAt(3), text.charCodeAt(4));
        answer = Object.freeze({
            kind: kinds[index],
            seed,
            results: Object.freeze(Array.from(results)),
            line: ascii(engine._textdice_line(), engine._textdice_line_length()),
        });
        answers[slot] = answer;
    }
    return answer;
}

/**
 * The text's seed (-495 to 495), as `textdice-roll --seed` prints it, or null
 * when the text is shorter than five UTF-16 code units.
 */
export function seedOf(text) {
    checkText(text, "seedOf");
    const seed = engineSeed(text);
    return seed === NO_SEED ? null : seed;
}

/**
 * Twenty results of kind for text: { kind, seed, results, line }, where line
 * is the text the window shows, or null when the text is shorter than five
 * UTF-16 code units. The object and its results are frozen.
 */
export function roll(text, kind) {
    checkText(text, "roll");
    const index = kindIndex.get(kind);
    if (index === undefined) {
        throw new TypeError(`textdice.roll: kind must be one of ${kinds.map((name) => `"${name}"`).join(", ")}, got ${describe(kind)}`);
    }
    const seed = engineSeed(text);
    if (seed === NO_SEED) {
        return null;
    }
    return answerOf(text, seed, index);
}
