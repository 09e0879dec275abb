// The npm package against @2toad/d20 in this one process, each loaded the same
// way: the time to load each (the first import of each, then the median of
// fresh loads: each required anew through the same CommonJS loader, its files
// dropped from require's cache, so that neither is timed on a loader the other
// is spared); roll() against dice("20d6", text) on the same 100,000 texts, in
// texts per second of each and their ratio, as medians of rounds, each round
// from a fresh instance of both, so that every seed's first roll counts and
// neither side's code is warmer than the other's (the ratio is taken round by
// round, so that a busy machine slows both sides of it alike), and once more
// with every answer already made; and the packed size.
// The fresh race is also run with a stand-in (stand_in.cjs) that only sums
// the seed and hands out answers made at load: the most that any package can
// show there, since a new instance's code starts cold on both sides.
// @2toad/d20 takes no seed: it ignores the text and draws from Math.random, so
// it does less work per call than a roller that reads its text.
// Usage: node roll.mjs TEXTDICE-ENTRY TARBALL   (bench/npm_roll.sh runs it)
import { statSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [entry, tarball] = process.argv.slice(2);
if (!tarball) {
    console.error("usage: node roll.mjs TEXTDICE-ENTRY TARBALL");
    process.exit(2);
}
const require = createRequire(import.meta.url);
// The package's CommonJS entry, beside the ES module.
const commonJsEntry = join(dirname(resolve(entry)), "textdice.cjs");
// A module loaded anew: its files dropped from require's cache first. Node
// cannot import a CommonJS module anew (the peer is one), so fresh loads of
// both go through require.
const loaded = new WeakSet();
function fresh(specifier, part) {
    for (const path of Object.keys(require.cache)) {
        if (path.includes(part)) {
            delete require.cache[path];
        }
    }
    const exports = require(specifier);
    if (loaded.has(exports)) {
        throw new Error(`${specifier} was not loaded anew`);
    }
    loaded.add(exports);
    return exports;
}
const freshPackage = () => fresh(commonJsEntry, require.resolve(commonJsEntry));
const freshPeer = () => fresh("@2toad/d20", "@2toad");
const standInEntry = require.resolve("./stand_in.cjs");
const freshStandIn = () => fresh(standInEntry, standInEntry);
const milliseconds = (start) => Number(process.hrtime.bigint() - start) / 1e6;
async function loadTime(load) {
    const start = process.hrtime.bigint();
    await load();
    return milliseconds(start);
}

// Node's module loader is warmed up by this script's own imports; the first
// load of each is then timed, as an ES module program imports it.
const firstOurs = await loadTime(() => import(pathToFileURL(resolve(entry)).href));
const firstPeer = await loadTime(() => import("@2toad/d20"));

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

// Texts per second of one pass over texts; the sum keeps the calls from being
// dropped. One loop for each side, so that neither's calls share the other's
// type feedback.
function rate(texts, start, sum) {
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    if (Number.isNaN(sum)) {
        throw new Error("no results");
    }
    return texts.length / seconds;
}
// One six-sided die a result, as the peer rolls: the package's first kind.
const d6 = freshPackage().kinds[0];
function measureOurs(texts, roll) {
    let sum = 0;
    const start = process.hrtime.bigint();
    for (const text of texts) {
        sum += roll(text, d6).results[19];
    }
    return rate(texts, start, sum);
}
function measurePeer(texts, dice) {
    let sum = 0;
    const start = process.hrtime.bigint();
    for (const text of texts) {
        sum += dice("20d6", text)[19];
    }
    return rate(texts, start, sum);
}

// Both loaded anew each round, the one first in even rounds, the other in odd.
async function inTurn(round, ours, peer) {
    if (round % 2 === 0) {
        const first = await ours();
        return [first, await peer()];
    }
    const first = await peer();
    return [await ours(), first];
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const loads = { ours: [], peer: [] };
for (let round = 0; round < ROUNDS; ++round) {
    const [ours, peer] = await inTurn(round, () => loadTime(freshPackage), () => loadTime(freshPeer));
    loads.ours.push(ours);
    loads.peer.push(peer);
}
console.log(`load, first import in this process: textdice ${firstOurs.toFixed(2)} ms, @2toad/d20 ${firstPeer.toFixed(2)} ms`);
console.log(`load, median of ${ROUNDS} fresh loads (require): textdice ${median(loads.ours).toFixed(2)} ms, ` +
    `@2toad/d20 ${median(loads.peer).toFixed(2)} ms (goal: at most the peer's)`);

const texts = makeTexts();
{
    const { roll } = freshStandIn();
    const { seedOf } = freshPackage();
    if (!texts.every((text) => roll(text).seed === seedOf(text))) {
        throw new Error("the stand-in's seeds are not textdice's");
    }
}
// Rounds of both; fresh: each round from a new instance of each.
async function race(fresh, freshOurs = freshPackage) {
    let { roll } = freshOurs();
    let { dice } = freshPeer();
    measureOurs(texts, roll); // warm-up: compiled before timing
    measurePeer(texts, dice);
    const rates = { ours: [], peer: [], ratios: [] };
    for (let round = 0; round < ROUNDS; ++round) {
        if (fresh) {
            ({ roll } = freshOurs());
            ({ dice } = freshPeer());
        }
        const [a, b] = await inTurn(round, () => measureOurs(texts, roll), () => measurePeer(texts, dice));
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
{
    const rates = await race(true, freshStandIn);
    console.log(`roll, each seed's first roll included, the stand-in (seed summed, every answer made at load): ` +
        `${Math.round(median(rates.ours)).toLocaleString("en")} texts/s; ratio ${median(rates.ratios).toFixed(2)}x, ` +
        `the most any package can show here`);
}
const size = statSync(tarball).size;
console.log(`packed size: ${size.toLocaleString("en")} bytes, ${(size / 1024).toFixed(1)} KB (goal: at most ${SIZE_GOAL / 1024} KB)`);
