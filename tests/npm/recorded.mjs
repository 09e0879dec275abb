// What the npm package's suites share: their settings from the environment
// (CTest sets them), and the recorded answer of every seed and kind, with a
// text that has that seed: seed_texts.txt holds one text per seed from the
// lowest up, rolls_by_seed.tsv the line of each seed and kind.
import { readFileSync } from "node:fs";
import { join } from "node:path";

export function required(name) {
    const value = process.env[name];
    if (!value) {
        throw new Error(`set ${name} (the CTest tests npm_* do)`);
    }
    return value;
}

// [{ text, kind, seed, results, line }] for every seed and kind, in the
// recorded table's order; data is tests/data.
export function recordedRolls(data) {
    const lines = (name) => readFileSync(join(data, name), "utf8").split("\n").filter((line) => line !== "");
    const texts = lines("seed_texts.txt");
    const lowest = -(texts.length - 1) / 2;
    return lines("rolls_by_seed.tsv").map((record) => {
        const [seed, kind, line] = record.split("\t");
        const text = texts[Number(seed) - lowest];
        if (text === undefined) {
            throw new Error(`no text for seed ${seed}`);
        }
        return { text, kind, seed: Number(seed), results: line.split(",").map(Number), line };
    });
}
