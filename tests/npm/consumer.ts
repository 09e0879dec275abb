// A small program that uses the package's declarations: it must compile, and
// each line marked @ts-expect-error must be refused (tsc fails if one is not).
import { kinds, roll, seedOf, type Kind, type Roll } from "textdice";

function describe(text: string, kind: Kind): string {
    const rolled: Roll | null = roll(text, kind);
    if (rolled === null) {
        return "文字列は５文字以上必要です。";
    }
    const total: number = rolled.results.reduce((sum, result) => sum + result, 0);
    const seed: number = rolled.seed;
    const same: Kind = rolled.kind;
    return `${same} (${seed}):${rolled.line} = ${total}`;
}

for (const kind of kinds) {
    console.log(describe("abcde", kind));
}
const seed: number | null = seedOf("abcde");
console.log(seed);

// @ts-expect-error: a text too short gives null
console.log(roll("abcde", "2D6").line);
// @ts-expect-error: no such kind (0D6, no dice at all, can never be one)
roll("abcde", "0D6");
// @ts-expect-error: a kind is written as the buttons write it
roll("abcde", "1d6");
// @ts-expect-error: a text is a string
roll(12345, "1D6");
// @ts-expect-error: a text is a string
seedOf(undefined);
// @ts-expect-error: the list of kinds is read-only
kinds.push("1D6");
// @ts-expect-error: an answer is read-only; copy its results to sort them
roll("abcde", "1D6")?.results.sort();
console.log([...(roll("abcde", "1D6")?.results ?? [])].sort((a, b) => a - b));
// @ts-expect-error: a kind is one of the three
const wrong: Kind = "0D6";
console.log(wrong);
