// A small program that uses the package's declarations: it must compile, and
// each line marked @ts-expect-error must be refused (tsc fails if one is not).
import { kinds, linkOf, parseKind, roll, seedOf, tooShortMessage, type Kind, type Roll } from "textdice";

function describe(text: string, kind: Kind): string {
    const rolled: Roll | null = roll(text, kind);
    if (rolled === null) {
        return tooShortMessage;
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

// A kind typed by a person, in any case, checked before it is rolled.
const typed: Kind | null = parseKind("2d6");
if (typed !== null) {
    console.log(roll("abcde", typed)?.line);
    const link: string | null = linkOf("abcde", typed, "https://example.org/textdice.html");
    console.log(link);
}
// @ts-expect-error: parseKind may find no kind
roll("abcde", parseKind("2d6"));
// @ts-expect-error: a link may be impossible (a lone surrogate half)
linkOf("abcde", "1D6", "").length;
// @ts-expect-error: the message is read-only
tooShortMessage = "";
