// The declarations as a CommonJS program sees them (require's entry).
import textdice = require("textdice");

const kind: textdice.Kind | null = textdice.parseKind("1d10");
const rolled: textdice.Roll | null = kind === null ? null : textdice.roll("abcde", kind);
console.log(rolled?.line ?? textdice.tooShortMessage);
// @ts-expect-error: roll wants a kind as kinds write it
textdice.roll("abcde", "1d10");
