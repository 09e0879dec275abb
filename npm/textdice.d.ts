// The same declarations serve the ES module (as textdice.d.mts) and the
// CommonJS one.

/** A kind of roll: one six-sided die, the sum of two, or one ten-sided die. */
export type Kind = "1D6" | "2D6" | "1D10";

/** The kinds of roll, in the order of the window's buttons. */
export declare const kinds: readonly ["1D6", "2D6", "1D10"];

/** One text's twenty results of one kind: frozen (copy results to sort them). */
export interface Roll {
    /** The kind asked for. */
    readonly kind: Kind;
    /** The text's seed, -495 to 495; texts with the same seed give the same results. */
    readonly seed: number;
    /** The twenty results in the order rolled: 1 to 6, 2 to 12 or 1 to 10. */
    readonly results: readonly number[];
    /** The results as the window shows them: " 4, 1, 6, …", each number after a blank. */
    readonly line: string;
}

/**
 * Rolls twenty results of kind for text. Only the text's first five UTF-16
 * code units count. Returns null for a text shorter than five code units.
 * @throws {TypeError} when text is not a string or kind is not one of kinds.
 */
export declare function roll(text: string, kind: Kind): Roll | null;

/**
 * The seed of text (-495 to 495), or null for a text shorter than five UTF-16 code units.
 * @throws {TypeError} when text is not a string.
 */
export declare function seedOf(text: string): number | null;

/**
 * The kind that s names, in any case ("2d6" is "2D6"), as the roller and roll
 * links read it; null for anything else (a value that is not a string included).
 */
export declare function parseKind(s: unknown): Kind | null;

/**
 * The roll link that opens this text and kind in the page at page: page + "#"
 * + new URLSearchParams({ kind, text }). null when no link can carry the text
 * exactly: a lone UTF-16 surrogate half, which a link would turn into U+FFFD.
 * @throws {TypeError} when text or page is not a string or kind is not one of kinds.
 */
export declare function linkOf(text: string, kind: Kind, page: string): string | null;

/** The window's answer to a text shorter than five code units: "文字列は５文字以上必要です。". */
export declare const tooShortMessage: string;
