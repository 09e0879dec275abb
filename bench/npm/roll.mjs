// The npm package against @2toad/d20 in this one process: the time to load
// each (the first import of each, then the median of fresh loads: the package
// imported again as a new module instance, the peer required again with its
// files dropped from require's cache); roll() against dice("20d6", text) on
// the same 100,000 texts, in texts per second of each and their ratio, as
// medians of alternating rounds, each round from a fresh instance of the
// package, so that every seed's first roll counts (the ratio is taken round
// by round, so that a busy machine slows both sides of it alike), and once
// more with every answer already made; and the packed size.
// @2toad/d20 takes no seed: it ignores the text and draws from Math.random, so
// it does less work per call than a roller that reads its text.
// Usage: node roll.mjs TEXTDICE-ENTRY TARBALL   (bench/npm_roll.sh runs it)
import { statSync } from "node:fs";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const [entry, tarball] = process.argv.slice(2);
if (!tarball) {
    console.error("usage: node roll.mjs TEXTDICE-ENTRY TARBALL");
    process.exit(2);
}
const require = createRequire(import.meta.url);
const entryUrl = pathToFileURL(entry).href;
let instances = 0;
// A new instance of the package, with none of its answers made yet.
const freshPackage = () => import(`${entryUrl}?instance=${++instances}`);
// The peer loaded anew: its files dropped from require's cache first.
function freshPeer() {
    for (const path of Object.keys(require.cache)) {
        if (path.includes("@2toad")) {
            delete require.cache[path];
        }
    }
    return require("@2toad/d20");
}
const milliseconds = (start) => Number(process.hrtime.bigint() - start) / 1e6;
async function loadTime(load) {
    const start = process.hrtime.bigint();
    await load();
    return milliseconds(start);
}

// Node's module loader is warmed up by this script's own imports; the first
// load of each is then timed, the package's first.
const firstOurs = await loadTime(() => import(entryUrl));
const firstPeer = await loadTime(() => import("@2toad/d20"));
const { dice } = freshPeer();

const TEXT_COUNT = 100_000;
const ROUNDS = 15;
const SIZE_GOAL = 40 * 1024;
const RATIO_GOAL = 10;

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
const loads = { ours: [], peer: [] };
for (let round = 0; round < ROUNDS; ++round) {
    loads.ours.push(await loadTime(freshPackage));
    loads.peer.push(await loadTime(freshPeer));
}
console.log(`load, first in this process: textdice ${firstOurs.toFixed(2)} ms, @2toad/d20 ${firstPeer.toFixed(2)} ms`);
console.log(`load, median of ${ROUNDS} fresh loads: textdice ${median(loads.ours).toFixed(2)} ms, ` +
    `@2toad/d20 ${median(loads.peer).toFixed(2)} ms (goal: at most the peer's)`);

const texts = makeTexts();
const peer = (text) => dice("20d6", text)[19];
const d6 = (await freshPackage()).kinds[0]; // one six-sided die, as the peer rolls
// Rounds of both; fresh: each round from a new instance of the package.
async function race(fresh) {
    let { roll } = await freshPackage();
    const ours = (text) => roll(text, d6).results[19];
    measure(texts, ours); // warm-up: compiled before timing
    measure(texts, peer);
    const rates = { ours: [], peer: [], ratios: [] };
    for (let round = 0; round < ROUNDS; ++round) {
        if (fresh) {
            ({ roll } = await freshPackage());
        }
        const [a, b] = [measure(texts, ours), measure(texts, peer)];
        rates.ours.push(a);
        rates.peer.push(b);
        rates.ratios.push(a / b);
    }
    return rates;
}
for (const [label, fresh] of [["each seed's first roll included", true], ["every answer already made", false]]) {
    const rates = await race(fresh);
    const rate = (values) => `${Math.round(median(values)).toLocaleString("en")} texts/s`;
    console.log(`roll, ${label}: textdice roll(text, "${d6}") ${rate(rates.ours)}, ` +
        `@2toad/d20 dice("20d6", text) ${rate(rates.peer)}; ratio ${median(rates.ratios).toFixed(2)}x ` +
        `(goal: at least ${RATIO_GOAL}x); medians of ${ROUNDS} rounds of ${TEXT_COUNT.toLocaleString("en")} texts`);
}
const size = statSync(tarball).size;
console.log(`packed size: ${size.toLocaleString("en")} bytes, ${(size / 1024).toFixed(1)} KB (goal: at most ${SIZE_GOAL / 1024} KB)`);
