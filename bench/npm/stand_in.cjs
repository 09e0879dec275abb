"use strict";
// The least that a package can do for roll(text, kind) in roll.mjs's race:
// the text's seed summed as textdice sums it (roll.mjs checks that it gets
// textdice's seed for every text), and an answer for every seed made when
// the module loads, so that no first roll costs anything. Its rate is the
// most that the race can show for any package that reads its text.
const SEED_UNITS = 5;
const MIN_SEED = -495;
const SEED_COUNT = 991;
const results = Object.freeze(new Array(20).fill(1));
const answers = Array.from({ length: SEED_COUNT }, (_, at) =>
    Object.freeze({ kind: "1D6", seed: MIN_SEED + at, results, line: "" }));

function roll(text) {
    if (text.length < SEED_UNITS) {
        return null;
    }
    let seed = 0;
    for (let at = 0; at < SEED_UNITS; ++at) {
        seed += ((text.charCodeAt(at) << 16) >> 16) % 100;
    }
    return answers[seed - MIN_SEED];
}

module.exports = { roll };
