// roll() of the npm package against @2toad/d20's dice("20d6", text) on the
// same 100,000 texts in this one process: texts per second of each, and their
// ratio, as medians of alternating rounds after a warm-up (the ratio is taken
// round by round, so that a busy machine slows both sides of it alike); and
// the packed size.
// @2toad/d20 takes no seed: it ignores the text and draws from Math.random, so
// it does less work per call than a roller that reads its text.
// Usage: node roll.mjs TEXTDICE-ENTRY TARBALL   (bench/npm_roll.sh runs it)
import { statSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { dice } from "@2toad/d20";

const [entry, tarball] = process.argv.slice(2);
if (!tarball) {
    console.error("usage: node roll.mjs TEXTDICE-ENTRY TARBALL");
    process.exit(2);
}
const { roll } = await import(pathToFileURL(entry).href);

const TEXT_COUNT = 100_000;
const ROUNDS = 15;
const SIZE_GOAL = 40 * 1024;
const RATIO_GOAL = 5;

// Texts as players type them: kana, kanji, Latin and digits, 5 to 40 units,
// from a fixed generator so that every run rolls the same texts.
function makeTexts() {
    const alphabets = ["あいうえおかきくけこさしすせそたちつてとなにぬねの", "龍剣騎士魔法使盗賊戦僧侶",
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789 !?ー・"];
    const all = alphabets.join("");
    let state = 12345; // a 32-bit linear congruential generator, its high bits used
    const next = (bound) => {
        state = (Math.imul(state, 1103515245) + 12345) >>> 0;
        return (state >>> 16) % bound;
    };
    return Array.from({ length: TEXT_COUNT }, () => {
        let text = "";
        for (let length = 5 + next(36); text.length < length;) {
            text += all[next(all.length)];
        }
        return text;
    });
}

// Texts per second of one pass; the sum keeps the calls from being dropped.
function measure(texts, rollOne) {
    let sum = 0;
    const start = process.hrtime.bigint();
    for (const text of texts) {
        sum += rollOne(text);
    }
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    if (Number.isNaN(sum)) {
        throw new Error("no results");
    }
    return texts.length / seconds;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const texts = makeTexts();
const contenders = {
    "textdice roll(text, \"1D6\")": (text) => roll(text, "1D6").results[19],
    "@2toad/d20 dice(\"20d6\", text)": (text) => dice("20d6", text)[19],
};
const rates = Object.fromEntries(Object.keys(contenders).map((name) => [name, []]));
for (const rollOne of Object.values(contenders)) {
    measure(texts, rollOne); // warm-up: compiled, and every seed rolled once, before timing
}
const ratios = [];
for (let round = 0; round < ROUNDS; ++round) {
    const [ours, peer] = Object.entries(contenders).map(([name, rollOne]) => {
        const rate = measure(texts, rollOne);
        rates[name].push(rate);
        return rate;
    });
    ratios.push(ours / peer);
}
for (const [name, values] of Object.entries(rates)) {
    console.log(`${name}: ${Math.round(median(values)).toLocaleString("en")} texts/s`);
}
console.log(`ratio: ${median(ratios).toFixed(2)}x the peer (goal: at least ${RATIO_GOAL}x); medians of ${ROUNDS} rounds of ${TEXT_COUNT.toLocaleString("en")} texts`);
const size = statSync(tarball).size;
console.log(`packed size: ${size.toLocaleString("en")} bytes, ${(size / 1024).toFixed(1)} KB (goal: at most ${SIZE_GOAL / 1024} KB)`);
