// Discord's HTTP interactions for /textdice, shared by the worker and the Node
// server: the signature check, the interaction's answer and the message's
// limits. Only web APIs (WebCrypto, TextEncoder, URLSearchParams), so that
// workerd and Node run the same code; no state beyond the imported key, and
// no request of its own.
import { commandName, optionNames } from "./command.mjs";
import { kinds, linkOf, parseKind, roll, tooShortMessage } from "./textdice.mjs";

/** Bodies above this are refused unread: an interaction is a few KiB. */
export const maxBodyBytes = 64 * 1024;

// Discord's limits: a message's content and a link button's URL.
export const maxContentLength = 2000;
export const maxUrlLength = 512;

const EPHEMERAL = 64;
const noMentions = Object.freeze({ parse: [] });

/**
 * An HTTP status and the JSON body that goes with it: Discord's interaction
 * response, or an error for whoever sent something else.
 * @typedef {{ status: number, body: import("discord-api-types/v10").APIInteractionResponse | { error: string } }} Answer
 */

// The imported public key, kept for the hex string it came from.
let keyHex = "";
/** @type {Promise<CryptoKey> | null} */
let keyPromise = null;

/**
 * @param {string} hex
 * @param {number} length in bytes
 * @returns {Uint8Array<ArrayBuffer> | null}
 */
function bytesFromHex(hex, length) {
    if (typeof hex !== "string" || hex.length !== length * 2 || !/^[0-9a-fA-F]*$/.test(hex)) {
        return null;
    }
    const bytes = new Uint8Array(length);
    for (let i = 0; i < length; ++i) {
        bytes[i] = parseInt(hex.substr(i * 2, 2), 16);
    }
    return bytes;
}

/**
 * Whether publicKey is an Ed25519 public key in hex, as the Developer Portal shows it.
 * @param {unknown} publicKey
 * @returns {publicKey is string}
 */
export function isPublicKey(publicKey) {
    return typeof publicKey === "string" && bytesFromHex(publicKey, 32) !== null;
}

/** @param {string} publicKey */
function importKey(publicKey) {
    if (publicKey !== keyHex || keyPromise === null) {
        const raw = bytesFromHex(publicKey, 32);
        if (raw === null) {
            throw new Error("DISCORD_PUBLIC_KEY is not a 64-digit hex key");
        }
        keyHex = publicKey;
        keyPromise = crypto.subtle.importKey("raw", raw, { name: "Ed25519" }, false, ["verify"]);
    }
    return keyPromise;
}

/**
 * Whether signature (hex) is publicKey's Ed25519 signature of timestamp
 * followed by body, as Discord signs every interaction.
 * @param {string} publicKey
 * @param {string | null | undefined} signature
 * @param {string | null | undefined} timestamp
 * @param {Uint8Array} body
 */
export async function verifySignature(publicKey, signature, timestamp, body) {
    const signatureBytes = typeof signature === "string" ? bytesFromHex(signature, 64) : null;
    if (signatureBytes === null || typeof timestamp !== "string" || timestamp === "") {
        return false;
    }
    const stamp = new TextEncoder().encode(timestamp);
    const signed = new Uint8Array(stamp.length + body.length);
    signed.set(stamp);
    signed.set(body, stamp.length);
    try {
        return await crypto.subtle.verify({ name: "Ed25519" }, await importKey(publicKey), signatureBytes, signed);
    } catch {
        return false;
    }
}

/**
 * A request's body, or null when it is larger than maxBodyBytes: refused by
 * its Content-Length before any of it is read; without one, nothing past
 * that much is kept, and the rest is read to its end unkept, so that the
 * client gets the answer rather than a reset connection.
 * @param {Request} request
 * @returns {Promise<Uint8Array | null>}
 */
export async function readBody(request) {
    const declared = request.headers.get("content-length");
    if (declared !== null && !(Number(declared) <= maxBodyBytes)) {
        return null;
    }
    if (request.body === null) {
        return new Uint8Array(0);
    }
    const reader = request.body.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
        const { done, value } = await reader.read();
        if (done) {
            break;
        }
        size += value.length;
        if (size <= maxBodyBytes) {
            chunks.push(value);
        }
    }
    if (size > maxBodyBytes) {
        return null;
    }
    const body = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
        body.set(chunk, at);
        at += chunk.length;
    }
    return body;
}

/** @param {number} status @param {string} message @returns {Answer} */
function failure(status, message) {
    return { status, body: { error: message } };
}

/** @param {string} content @returns {Answer} */
function ephemeral(content) {
    return {
        status: 200,
        body: { type: 4, data: { content, flags: EPHEMERAL, allowed_mentions: noMentions } },
    };
}

// Every ASCII punctuation mark, each of which Discord's markdown takes
// literally after a backslash: markup, mentions (<@…>, @everyone), emoji
// (:name:), links, headings and lists all show as typed. Escapes shown in
// code would show their backslashes, and a code span cannot hold every run
// of backticks, so the text is escaped rather than quoted as code.
const markdown = /[!-/:-@[-`{-~]/g;

/** @param {string} text */
function escapeMarkdown(text) {
    return text.replace(markdown, "\\$&");
}

// Each line of the text as a quote, so that no line of it can pass for the
// answer's own lines.
/** @param {string} escaped */
function quote(escaped) {
    return escaped.split("\n").map((line) => `> ${line}`).join("\n");
}

const segmenter = typeof Intl.Segmenter === "function" ? new Intl.Segmenter("ja", { granularity: "grapheme" }) : null;

/**
 * The text's characters as a reader sees them (grapheme clusters where the
 * runtime knows them, else code points).
 * @param {string} text
 * @returns {Iterable<string>}
 */
function charactersOf(text) {
    if (segmenter === null) {
        return text;
    }
    return (function* () {
        for (const { segment } of segmenter.segment(text)) {
            yield segment;
        }
    })();
}

/** @param {string} text */
function countCodePoints(text) {
    let count = 0;
    for (const _ of text) {
        ++count;
    }
    return count;
}

/**
 * The longest start of text whose quoted, escaped form takes at most room
 * UTF-16 units (Discord counts no more than that), whole characters only.
 * @param {string} text
 * @param {number} room
 */
function fittingStart(text, room) {
    let shown = "";
    let used = 2; // the first line's "> "
    for (const character of charactersOf(text)) {
        const escaped = escapeMarkdown(character).replace(/\n/g, "\n> ");
        if (used + escaped.length > room) {
            break;
        }
        used += escaped.length;
        shown += character;
    }
    return shown;
}

// Lone surrogates cannot be sent in a message (nor in a link): shown as U+FFFD.
/** @param {string} text */
function wellFormed(text) {
    return text.replace(/\p{Cs}/gu, "\uFFFD");
}

/**
 * The message that answers a roll: the text (quoted, markdown escaped,
 * shortened when it would not fit), the kind with the twenty results as the
 * window shows them, and the roll link as a button when it fits.
 * @param {string} text
 * @param {import("./textdice.mjs").Roll} rolled
 * @param {string} pageUrl
 */
export function rollMessage(text, rolled, pageUrl) {
    const link = linkOf(text, rolled.kind, pageUrl);
    const notes = [];
    if (link === null) {
        notes.push("（文字列に表せない文字があるため、確かめるためのリンクは付けられませんでした。）");
    } else if (link.length > maxUrlLength) {
        notes.push("（文字列が長いため、確かめるためのリンクは付けられませんでした。）");
    }
    const answerLine = `${rolled.kind}:${rolled.line}`;
    const shownText = wellFormed(text);
    let quoted = quote(escapeMarkdown(shownText));
    const fixed = () => [answerLine, ...notes].join("\n").length + 1; // + the newline after the text
    if (quoted.length + fixed() > maxContentLength) {
        const total = countCodePoints(shownText);
        // The note's own length depends on the count shown; the total is an upper bound.
        notes.push(`（文字列が長いため、全${total}文字のうち最初の${total}文字だけを表示しています。）`);
        const start = fittingStart(shownText, maxContentLength - fixed() - 1); // - 1 for "…"
        notes[notes.length - 1] = `（文字列が長いため、全${total}文字のうち最初の${countCodePoints(start)}文字だけを表示しています。）`;
        quoted = `${quote(escapeMarkdown(start))}…`;
    }
    const content = [quoted, answerLine, ...notes].join("\n");
    /** @type {import("discord-api-types/v10").APIInteractionResponseCallbackData} */
    const data = { content, allowed_mentions: noMentions };
    if (link !== null && link.length <= maxUrlLength) {
        data.components = [
            { type: 1, components: [{ type: 2, style: 5, label: "ページで確かめる", url: link }] },
        ];
    }
    return data;
}

/**
 * The value of the named option of a slash command's interaction, if any.
 * @param {any} data
 * @param {string} name
 */
function optionValue(data, name) {
    const options = Array.isArray(data?.options) ? data.options : [];
    return options.find((option) => option?.name === name)?.value;
}

/**
 * The answer to one interaction: its signature checked against publicKey,
 * then a PONG, a roll or an error. body is the request's bytes as they came;
 * pageUrl is the page that roll links open.
 * @param {{ publicKey: string, pageUrl: string, signature: string | null | undefined,
 *           timestamp: string | null | undefined, body: Uint8Array }} request
 * @returns {Promise<Answer>}
 */
export async function answerInteraction({ publicKey, pageUrl, signature, timestamp, body }) {
    if (!(await verifySignature(publicKey, signature, timestamp, body))) {
        return failure(401, "invalid request signature");
    }
    let interaction;
    try {
        interaction = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(body));
    } catch {
        return failure(400, "the body is not JSON");
    }
    if (interaction === null || typeof interaction !== "object") {
        return failure(400, "the body is not an interaction");
    }
    if (interaction.type === 1) {
        return { status: 200, body: { type: 1 } }; // PING: PONG
    }
    if (interaction.type !== 2) {
        return failure(400, `interactions of type ${JSON.stringify(interaction.type)} are not handled`);
    }
    const data = interaction.data;
    if (data?.name !== commandName) {
        return ephemeral(`このアプリのコマンドは /${commandName} だけです。`);
    }
    const kind = parseKind(optionValue(data, optionNames.kind));
    if (kind === null) {
        return ephemeral(`ダイスは ${kinds.join("、")} のどれかを選んで下さい。`);
    }
    const text = optionValue(data, optionNames.text);
    if (typeof text !== "string") {
        return ephemeral("文字列を入力して下さい。");
    }
    const rolled = roll(text, kind);
    if (rolled === null) {
        return ephemeral(tooShortMessage);
    }
    const message = rollMessage(text, rolled, pageUrl);
    if (optionValue(data, optionNames.private) === true) {
        message.flags = EPHEMERAL;
    }
    return { status: 200, body: { type: 4, data: message } };
}

/**
 * The interaction's answer as an HTTP response (for the worker).
 * @param {Answer} answer
 * @param {Record<string, string>} [headers]
 */
export function responseOf(answer, headers = {}) {
    return new Response(JSON.stringify(answer.body), {
        status: answer.status,
        headers: { "content-type": "application/json; charset=utf-8", ...headers },
    });
}
