// The npm package's answers as every runtime and bundler must give them, in
// plain JavaScript with no import or export, so that one file serves them all:
// scratch.mjs writes it out as an ES module (cases.mjs) and as a CommonJS one
// (cases.cjs). checkPackage(textdice, recorded) takes the package's exports
// and the recorded table as [[text, kind, seed, line], ...] and answers
// { checked, problems }: the recorded rolls compared, and what went wrong.

// eslint-disable-next-line no-unused-vars
function checkPackage(textdice, recorded) {
    const problems = [];
    const same = (label, actual, expected) => {
        const [a, e] = [JSON.stringify(actual), JSON.stringify(expected)];
        if (a !== e) {
            problems.push(`${label}: ${a}, expected ${e}`);
        }
    };
    const thrown = (call) => {
        try {
            call();
            return "nothing";
        } catch (error) {
            return `${error.constructor.name}: ${error.message}`;
        }
    };

    let checked = 0;
    for (const [text, kind, seed, line] of recorded) {
        const results = line.split(",").map(Number);
        const rolled = textdice.roll(text, kind);
        same(`roll ${seed} ${kind}`, rolled, { kind, seed, results, line });
        same(`seedOf ${seed}`, textdice.seedOf(text), seed);
        if (!Object.isFrozen(rolled) || !Object.isFrozen(rolled.results)) {
            problems.push(`roll ${seed} ${kind}: not frozen`);
        }
        checked += 1;
    }

    same("kinds", textdice.kinds, ["1D6", "2D6", "1D10"]);
    same("kinds frozen", Object.isFrozen(textdice.kinds), true);
    same("tooShortMessage", textdice.tooShortMessage, "文字列は５文字以上必要です。");
    for (const text of ["", "abcd", "😀😀", "a😀b"]) {
        same(`too short ${JSON.stringify(text)}`, [textdice.seedOf(text), textdice.roll(text, "1D6")], [null, null]);
    }
    // Only the first five units count: the same answer object for a longer text.
    same("five units", textdice.roll("abcdeXYZ", "2D6") === textdice.roll("abcde", "2D6"), true);
    same("bad kind", thrown(() => textdice.roll("abcde", "1d6")),
        'TypeError: textdice.roll: kind must be one of "1D6", "2D6", "1D10", got "1d6"');
    same("bad text", thrown(() => textdice.seedOf(12345)), "TypeError: textdice.seedOf: text must be a string, got number 12345");

    // parseKind: any case, nothing else.
    for (const [given, kind] of [
        ["1d6", "1D6"], ["2D6", "2D6"], ["1d10", "1D10"], ["2d6", "2D6"], ["1D10", "1D10"],
        ["3d6", null], [" 1d6", null], ["1d6 ", null], ["", null], ["1D６", null], [undefined, null], [6, null],
        [["1D6"], null],
    ]) {
        same(`parseKind ${JSON.stringify(given)}`, textdice.parseKind(given), kind);
    }

    // linkOf: the fragment as URLSearchParams writes it, the text kept exactly;
    // null where a link would change the text.
    for (const [text, kind, link] of [
        ["ab  cde", "2D6", "textdice.html#kind=2D6&text=ab++cde"],
        ["ドラゴンの巣", "1D10", "textdice.html#kind=1D10&text=%E3%83%89%E3%83%A9%E3%82%B4%E3%83%B3%E3%81%AE%E5%B7%A3"],
        ["a&b=c#d+e%f", "1D6", "textdice.html#kind=1D6&text=a%26b%3Dc%23d%2Be%25f"],
        ["😀 ok\n", "1D6", "textdice.html#kind=1D6&text=%F0%9F%98%80+ok%0A"],
        ["abc", "1D6", "textdice.html#kind=1D6&text=abc"],
        ["\uD83Dabcde", "1D6", null],
        ["abcde\uDE00", "1D6", null],
        ["ab\uDE00\uD83Dcd", "1D6", null],
    ]) {
        const made = textdice.linkOf(text, kind, "textdice.html");
        same(`linkOf ${JSON.stringify(text)}`, made, link);
        if (made !== null) {
            const back = new URLSearchParams(made.slice(made.indexOf("#") + 1));
            same(`linkOf ${JSON.stringify(text)} read back`, [back.get("kind"), back.get("text")], [kind, text]);
        }
    }
    same("linkOf bad kind", thrown(() => textdice.linkOf("abcde", "2d6", "")),
        'TypeError: textdice.linkOf: kind must be one of "1D6", "2D6", "1D10", got "2d6"');
    same("linkOf bad text", thrown(() => textdice.linkOf(null, "2D6", "")),
        "TypeError: textdice.linkOf: text must be a string, got null");
    return { checked, problems: problems.slice(0, 10), problemCount: problems.length };
}
