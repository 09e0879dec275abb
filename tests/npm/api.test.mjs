// The npm package through its public API, imported by name from a project
// that installed the packed tarball (scratch.mjs makes it): the recorded
// results of every seed and kind, the texts too short, the TypeErrors.
// TEXTDICE_DATA names tests/data; TEXTDICE_VERSION the version it was built as;
// TEXTDICE_UNIT_REDUCTIONS the engine's part of the seed for each UTF-16 unit,
// one a line (the package's generator writes it).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { describe, it } from "node:test";
import { kinds, linkOf, parseKind, roll, seedOf, tooShortMessage } from "textdice";
import { recordedRolls, required } from "./recorded.mjs";

describe("textdice", () => {
    it("lists the three kinds, read-only", () => {
        assert.deepEqual(kinds, ["1D6", "2D6", "1D10"]);
        assert.throws(() => kinds.push("0D6"), TypeError);
        assert.throws(() => { kinds[0] = "0D6"; }, TypeError);
        assert.deepEqual(kinds, ["1D6", "2D6", "1D10"]);
    });

    it("gives the recorded results for every seed and kind", () => {
        const recorded = recordedRolls(required("TEXTDICE_DATA"));
        assert.equal(recorded.length, 991 * kinds.length);
        const mismatches = [];
        for (const { text, kind, seed, results, line } of recorded) {
            try {
                assert.equal(seedOf(text), seed);
                assert.deepEqual(roll(text, kind), { kind, seed, results, line });
            } catch {
                mismatches.push(`${seed} ${kind}`);
            }
        }
        assert.deepEqual(mismatches.slice(0, 5), [], `${mismatches.length} differ`);
    });

    it("reads the first five UTF-16 code units alone", () => {
        // text, seed: worked values, blanks, surrogate halves, long texts.
        const cases = [
            ["abcde", 295],
            ["abcdeXYZ", 295],
            ["bacde", 295],
            ["12345", 255],
            ["あいうえお", 290],
            ["ｱｲｳｴｵ", -205],
            ["龍龍龍龍龍", -455],
            ["ddddd", 0],
            [" abcde", 326],
            ["😀abc", 211],
            ["😀😀a", -69],
            [`abcde${"x".repeat(1 << 20)}`, 295],
        ];
        for (const [text, seed] of cases) {
            const label = text.slice(0, 8);
            assert.equal(seedOf(text), seed, label);
            for (const kind of kinds) {
                const rolled = roll(text, kind);
                assert.equal(rolled.seed, seed, `${label} ${kind}`);
                assert.deepEqual(rolled, roll(text.slice(0, 5), kind), `${label} ${kind}: only five units count`);
            }
        }
    });

    it("reduces each of the 65,536 code units as the engine does, in each of the five places", () => {
        const reductions = readFileSync(required("TEXTDICE_UNIT_REDUCTIONS"), "utf8").trim().split("\n").map(Number);
        assert.equal(reductions.length, 0x10000);
        const mismatches = [];
        for (let unit = 0; unit <= 0xFFFF; ++unit) {
            const one = String.fromCharCode(unit);
            // The unit at place unit % 5, beside four units that count for 0 (NUL, "d" is 100).
            const place = unit % 5;
            const text = `${"\u0000d\u0000d".slice(0, place)}${one}${"d\u0000d\u0000".slice(place)}`;
            if (seedOf(text) !== reductions[unit]) {
                mismatches.push(`U+${unit.toString(16).padStart(4, "0")}: ${seedOf(text)}, the engine ${reductions[unit]}`);
            }
        }
        assert.deepEqual(mismatches.slice(0, 5), [], `${mismatches.length} differ`);
    });

    it("names kinds in any case, and makes links that reopen the roll or none", () => {
        assert.deepEqual(["1d6", "2D6", "1d10", "2d6", "1D6"].map(parseKind), ["1D6", "2D6", "1D10", "2D6", "1D6"]);
        assert.deepEqual(["3d6", "1d6 ", "", "1D６", null, 6].map(parseKind), [null, null, null, null, null, null]);
        assert.equal(tooShortMessage, "文字列は５文字以上必要です。");
        assert.equal(linkOf("ab  cde", "2D6", "https://example.org/textdice.html"),
            "https://example.org/textdice.html#kind=2D6&text=ab++cde");
        assert.equal(linkOf("\uD83D😀abc", "1D6", ""), null);
        assert.throws(() => linkOf("abcde", "1d6", ""), TypeError);
        assert.throws(() => linkOf(12345, "1D6", ""), TypeError);
        assert.throws(() => linkOf("abcde", "1D6", undefined), TypeError);
    });

    it("gives null for a text shorter than five code units", () => {
        for (const text of ["", "a", "abcd", "龍龍龍龍", "😀😀", "a😀b", "\u0000\u0000\u0000\u0000"]) {
            assert.equal(seedOf(text), null, JSON.stringify(text));
            for (const kind of kinds) {
                assert.equal(roll(text, kind), null, `${JSON.stringify(text)} ${kind}`);
            }
        }
    });

    it("answers each call alone, with frozen answers", () => {
        const first = roll("abcde", "1D10");
        const kept = structuredClone(first);
        roll("ｱｲｳｴｵ", "2D6");
        roll("abcd", "1D6");
        roll("abcdf", "1D10");
        assert.deepEqual(first, kept, "a later call changed an earlier answer");
        assert.throws(() => first.results.sort(), TypeError);
        assert.throws(() => { first.results[0] = 0; }, TypeError);
        assert.throws(() => { first.line = ""; }, TypeError);
        assert.deepEqual(roll("abcde", "1D10"), kept);
    });

    it("throws a TypeError that names a text that is not a string", () => {
        for (const [text, named] of [
            [undefined, "undefined"],
            [null, "null"],
            [12345, "number 12345"],
            [new String("abcde"), "an object"],
            [["abcde"], "an array"],
            [Symbol("abcde"), "Symbol(abcde)"],
        ]) {
            for (const call of [() => seedOf(text), () => roll(text, "1D6")]) {
                assert.throws(call, (error) => error instanceof TypeError &&
                    /\btext must be a string\b/.test(error.message) && error.message.endsWith(named),
                `${String(text)}: ${named}`);
            }
        }
    });

    it("throws a TypeError that names a kind not in kinds, whatever the text", () => {
        for (const [kind, named] of [
            ["0D6", "\"0D6\""], // no dice at all: never a kind, whatever kinds come later
            ["1d6", "\"1d6\""],
            [" 1D6", "\" 1D6\""],
            ["", "\"\""],
            [undefined, "undefined"],
            [6, "number 6"],
            [["1D6"], "an array"],
        ]) {
            for (const text of ["abcde", "abc"]) {
                assert.throws(() => roll(text, kind), (error) => error instanceof TypeError &&
                    error.message.includes('kind must be one of "1D6", "2D6", "1D10"') &&
                    error.message.endsWith(named), `${text} ${String(kind)}`);
            }
        }
    });

    it("is installed as packed: by name, its version, no dependencies, its files hidden", async () => {
        const require = createRequire(import.meta.url);
        const manifest = JSON.parse(readFileSync(require.resolve("textdice/package.json"), "utf8"));
        assert.equal(manifest.version, required("TEXTDICE_VERSION"));
        assert.equal(manifest.dependencies, undefined);
        await assert.rejects(import("textdice/textdice.cjs"), { code: "ERR_PACKAGE_PATH_NOT_EXPORTED" });
        // The same answers through require, whose file carries its own table.
        assert.deepEqual(require("textdice").roll("abcde", "2D6"), roll("abcde", "2D6"));
    });
});
