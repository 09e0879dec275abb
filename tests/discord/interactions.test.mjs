// The Discord app as Discord meets it: interactions signed with a key pair of
// the test's own and posted to one back end (TEXTDICE_DISCORD_BACKEND: node,
// the Node server; workerd, the bundled worker), one table of cases for both.
// TEXTDICE_DATA names tests/data, TEXTDICE_SITE the page's site/ folder.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { once } from "node:events";
import { readFileSync } from "node:fs";
import { Agent, request as httpRequest } from "node:http";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { appFolder, makeSigner, required, signedHeaders, starterOf } from "./harness.mjs";
import { recordedRolls } from "../npm/recorded.mjs";
import { kinds, roll } from "../../discord/textdice.mjs";

const backend = required("TEXTDICE_DISCORD_BACKEND");
const site = required("TEXTDICE_SITE");
const data = required("TEXTDICE_DATA");
const start = starterOf(backend);
const signer = makeSigner();
const otherSigner = makeSigner();
const customPage = "https://dice.example/卓/textdice.html";

// One server with the default page (its own), one with TEXTDICE_PAGE_URL set.
const server = await start({ publicHex: signer.publicHex, site });
let customServer;

const tooShortMessage = "文字列は５文字以上必要です。";
const EPHEMERAL = 64;

/** The command's interaction with these options (undefined ones left out). */
function command(options, name = "textdice") {
    return {
        type: 2,
        id: "1",
        application_id: "2",
        token: "t",
        version: 1,
        data: {
            id: "3",
            name,
            type: 1,
            options: Object.entries(options).filter(([, value]) => value !== undefined)
                .map(([option, value]) => ({ name: option, type: typeof value === "boolean" ? 5 : 3, value })),
        },
    };
}

/** Posts bytes with headers to the server; the status and the JSON or text answer. */
async function post(target, body, headers) {
    const response = await fetch(target.url, { method: "POST", body, headers });
    const text = await response.text();
    let json;
    try {
        json = JSON.parse(text);
    } catch {
        json = undefined;
    }
    return { status: response.status, json, text };
}

const postSigned = (target, value, by = signer) => {
    const body = typeof value === "string" ? value : JSON.stringify(value);
    return post(target, body, signedHeaders(by, body));
};

// A post through node:http, for what fetch will not send: a declared length
// with no body, a body streamed without a length (until the server answers).
async function postRaw(target, headers, chunks) {
    // A connection of its own, kept alive: a request that says "close" would
    // have the server close it while the body is still being sent.
    const agent = new Agent({ keepAlive: true });
    const request = httpRequest(target.url, { method: "POST", headers, agent });
    let answered = false;
    const answer = new Promise((resolve, reject) => {
        request.on("response", (response) => {
            answered = true;
            let text = "";
            response.setEncoding("utf8");
            response.on("data", (chunk) => { text += chunk; });
            response.on("end", () => resolve({ status: response.statusCode, text }));
        });
        request.on("error", reject);
    });
    if (chunks.length === 0) {
        // The headers alone: the body they declare is never sent.
        request.flushHeaders();
        return answer.finally(() => agent.destroy());
    }
    for (const chunk of chunks) {
        if (answered) {
            break;
        }
        if (!request.write(chunk)) {
            await Promise.race([once(request, "drain"), answer]);
        }
    }
    if (!answered) {
        request.end();
    }
    return answer.finally(() => agent.destroy());
}

const asciiPunctuation = /[!-/:-@[-`{-~]/;

/**
 * What Discord shows of a message's quoted text: the leading "> " lines with
 * "> " taken off and each backslash escape read as its character. Fails on a
 * markdown character left unescaped, since Discord would apply it.
 */
function shownText(content) {
    const lines = content.split("\n");
    const quoted = [];
    while (lines.length > 0 && lines[0].startsWith("> ")) {
        quoted.push(lines.shift().slice(2));
    }
    let shown = "";
    const raw = quoted.join("\n");
    for (let i = 0; i < raw.length; ++i) {
        if (raw[i] === "\\") {
            assert.match(raw[i + 1] ?? "", asciiPunctuation, `a backslash before ${JSON.stringify(raw[i + 1])}`);
            shown += raw[++i];
        } else {
            assert.doesNotMatch(raw[i], asciiPunctuation, `unescaped ${JSON.stringify(raw[i])} in ${JSON.stringify(raw.slice(Math.max(0, i - 20), i + 20))}`);
            shown += raw[i];
        }
    }
    return { shown, rest: lines };
}

/** The roll link's button, or undefined. */
function linkButton(message) {
    const rows = message.components ?? [];
    assert.ok(rows.length <= 1);
    const buttons = rows.flatMap((row) => {
        assert.equal(row.type, 1);
        return row.components;
    });
    for (const button of buttons) {
        assert.equal(button.type, 2);
        assert.equal(button.style, 5);
        assert.ok(button.url.length <= 512, `a URL of ${button.url.length} characters`);
        assert.ok(button.label.length > 0 && button.label.length <= 80);
    }
    return buttons[0];
}

/**
 * Checks a roll's answer: type 4, no mentions, the text shown as typed (or
 * its start, said so), the kind and the window's line, the link when it fits
 * (said so when not). Returns the message's data.
 */
function checkRoll(answer, { text, kind, page, ephemeral = false, shortened = false, linked = true }) {
    assert.equal(answer.status, 200, answer.text);
    assert.equal(answer.json.type, 4);
    const message = answer.json.data;
    assert.deepEqual(message.allowed_mentions, { parse: [] });
    assert.equal(message.flags, ephemeral ? EPHEMERAL : undefined);
    assert.ok(message.content.length <= 2000, `${message.content.length} characters of content`);
    const { shown, rest } = shownText(message.content);
    const rolled = roll(text, kind);
    assert.equal(rest[0], `${kind}:${rolled.line}`);
    const notes = rest.slice(1);
    const wellFormed = text.replace(/\p{Cs}/gu, "\uFFFD");
    if (shortened) {
        assert.ok(shown.endsWith("…"));
        const start = shown.slice(0, -1);
        assert.ok(start.length > 0 && wellFormed.startsWith(start), "the start of the text");
        const total = [...wellFormed].length;
        assert.ok(notes.includes(`（文字列が長いため、全${total}文字のうち最初の${[...start].length}文字だけを表示しています。）`), notes.join("\n"));
    } else {
        assert.equal(shown, wellFormed);
        assert.ok(!notes.some((note) => note.includes("表示しています")));
    }
    const button = linkButton(message);
    if (linked) {
        assert.ok(button, "a link button");
        assert.equal(button.url, `${page}#${new URLSearchParams({ kind, text })}`);
        const opened = new URL(button.url);
        const params = new URLSearchParams(opened.hash.slice(1));
        assert.deepEqual([...params.keys()], ["kind", "text"]);
        assert.equal(params.get("kind"), kind);
        assert.equal(params.get("text"), text);
        assert.ok(!notes.some((note) => note.includes("リンク")));
    } else {
        assert.equal(button, undefined);
        assert.ok(notes.some((note) => note.includes("リンクは付けられませんでした")), notes.join("\n"));
    }
    return message;
}

const mentions = "@everyone @here <@123456789012345678> <@!1> <@&222> <#333> <:dice:444> <t:0:R> ドラゴン";
const markdown = "**太字** __下線__ *斜め* _斜め_ ~~消し~~ ||ネタバレ|| `コード` ``2`` ```\n塊\n``` "
    + "[リンク](https://example.com/) https://example.com/ # 見出し\n-# 小さく\n> 引用\n>>> 全部引用\n1. 箇条\n- 箇条 \\ 終わり";

// Roll cases: name, options, and what the answer must be.
const rollCases = [
    ["a short kanji text, 2D6", { kind: "2D6", text: "ドラゴンの巣" }, {}],
    ["the kind in lower case", { kind: "1d10", text: "abcdefg" }, { kind: "1D10" }],
    ["private", { kind: "1D6", text: "秘密のダイスです", private: true }, { ephemeral: true }],
    ["private false", { kind: "1D6", text: "秘密のダイスです", private: false }, {}],
    ["mentions stay text", { kind: "1D6", text: mentions }, {}],
    ["markdown shows as typed", { kind: "2D6", text: markdown }, { linked: false }],
    ["markdown, short enough for a link", { kind: "2D6", text: "**太字** `x` ||y|| <@1> #見出し" }, {}],
    ["backticks alone", { kind: "1D6", text: "`````````" }, {}],
    ["newlines, one of them dressed as an answer", { kind: "1D6", text: "一行目\n二行目\n1D6: 6, 6, 6\n\n最後" }, {}],
    ["emoji, with a family and a flag", { kind: "1D10", text: "🎲🐉👨‍👩‍👧‍👦🇯🇵 勇者" }, {}],
    ["a lone surrogate: no link", { kind: "1D6", text: "abcde\uD800fgh" }, { linked: false }],
    ["1,000 ASCII letters: too long a link", { kind: "1D6", text: "a".repeat(1000) }, { linked: false }],
    ["1,000 kana: shown whole, too long a link", { kind: "2D6", text: "あ".repeat(1000) }, { linked: false }],
    ["1,000 asterisks: escaped, shortened", { kind: "2D6", text: "*".repeat(1000) }, { shortened: true, linked: false }],
    ["5,000 characters: shortened", { kind: "1D10", text: "ドラゴン🐉".repeat(1000) }, { shortened: true, linked: false }],
    ["5,000 newlines and letters: shortened", { kind: "1D6", text: "abcde" + "\nx".repeat(2500) }, { shortened: true, linked: false }],
];

after(async () => {
    await server.stop();
    await customServer?.stop();
});

describe(`the Discord app on ${backend}`, () => {
    before(async () => {
        customServer = await start({ publicHex: signer.publicHex, site, pageUrl: customPage });
    });

    it("answers a PING with a PONG", async () => {
        const answer = await postSigned(server, { type: 1, id: "1", application_id: "2", token: "t", version: 1 });
        assert.equal(answer.status, 200);
        assert.deepEqual(answer.json, { type: 1 });
    });

    it("rolls every recorded seed and kind, with a link that reopens it", async () => {
        const recorded = recordedRolls(data);
        assert.equal(recorded.length, 991 * kinds.length);
        const page = `https://${new URL(server.origin).host}/`;
        for (let i = 0; i < recorded.length; i += 16) {
            await Promise.all(recorded.slice(i, i + 16).map(async ({ text, kind, line }) => {
                const answer = await postSigned(server, command({ kind, text }));
                const message = checkRoll(answer, { text, kind, page: backend === "node" ? page : `${server.origin}/` });
                assert.equal(message.content.split("\n")[1], `${kind}:${line}`);
            }));
        }
    });

    for (const [name, options, expect] of rollCases) {
        it(`rolls: ${name}`, async () => {
            const answer = await postSigned(customServer, command(options));
            checkRoll(answer, { text: options.text, kind: options.kind.toUpperCase(), page: customPage, ...expect });
        });
    }

    it("answers a text too short with the window's message, to its author alone", async () => {
        for (const text of ["", "abcd", "🐉🐉", "ドラゴン"]) {
            const answer = await postSigned(server, command({ kind: "1D6", text }));
            assert.equal(answer.status, 200);
            assert.deepEqual(answer.json, {
                type: 4, data: { content: tooShortMessage, flags: EPHEMERAL, allowed_mentions: { parse: [] } },
            });
        }
    });

    it("answers other commands, kinds and missing texts privately", async () => {
        const cases = [
            command({ kind: "1D6", text: "abcdefg" }, "roll"),
            command({ kind: "0D6", text: "abcdefg" }),
            command({ text: "abcdefg" }),
            command({ kind: "1D6" }),
            command({ kind: "1D6", text: 12345 }),
        ];
        for (const interaction of cases) {
            const answer = await postSigned(server, interaction);
            assert.equal(answer.status, 200, answer.text);
            assert.equal(answer.json.type, 4);
            assert.equal(answer.json.data.flags, EPHEMERAL);
            assert.deepEqual(answer.json.data.allowed_mentions, { parse: [] });
            assert.match(answer.json.data.content, /[ぁ-ん]/);
            assert.equal(answer.json.data.components, undefined);
        }
    });

    it("refuses other interaction types with a JSON error", async () => {
        for (const type of [3, 4, 5, 99, "2", undefined]) {
            const answer = await postSigned(server, { type, id: "1", data: { name: "textdice", custom_id: "x" } });
            assert.equal(answer.status, 400, `type ${type}`);
            assert.equal(typeof answer.json.error, "string");
        }
    });

    it("refuses what is not JSON, or not an object, with 400", async () => {
        for (const body of ["{", "", "null", "[1]".slice(0, 2), '"ping"', "\xff\xfe", "{\"type\":1}garbage"]) {
            const answer = await postSigned(server, body);
            assert.equal(answer.status, 400, JSON.stringify(body));
            assert.equal(typeof answer.json.error, "string");
        }
    });

    it("refuses bad, foreign and missing signatures with 401", async () => {
        const body = JSON.stringify(command({ kind: "1D6", text: "abcdefg" }));
        const good = signedHeaders(signer, body);
        const flipped = good["x-signature-ed25519"].replace(/^./, (digit) => (digit === "0" ? "1" : "0"));
        const cases = {
            "a changed signature": { ...good, "x-signature-ed25519": flipped },
            "a signature by another key": signedHeaders(otherSigner, body, good["x-signature-timestamp"]),
            "no signature": { ...good, "x-signature-ed25519": undefined },
            "no timestamp": { ...good, "x-signature-timestamp": undefined },
            "no headers": { "content-type": "application/json" },
            "a signature cut short": { ...good, "x-signature-ed25519": good["x-signature-ed25519"].slice(0, 64) },
            "a signature that is not hex": { ...good, "x-signature-ed25519": "z".repeat(128) },
        };
        for (const [name, headers] of Object.entries(cases)) {
            const sent = Object.fromEntries(Object.entries(headers).filter(([, value]) => value !== undefined));
            const answer = await post(server, body, sent);
            assert.equal(answer.status, 401, name);
            assert.equal(answer.json.type, undefined, name);
        }
        // The same signature over another body.
        const answer = await post(server, body.replace("abcdefg", "abcdefh"), good);
        assert.equal(answer.status, 401);
    });

    it("refuses a signed body replayed under another timestamp", async () => {
        const body = JSON.stringify(command({ kind: "1D6", text: "abcdefg" }));
        const stale = signedHeaders(signer, body, "1600000000");
        assert.equal((await post(server, body, stale)).status, 200); // as signed, it is answered
        const replayed = { ...stale, "x-signature-timestamp": String(Math.floor(Date.now() / 1000)) };
        const answer = await post(server, body, replayed);
        assert.equal(answer.status, 401);
    });

    it("refuses an oversized body with 413, by its length or as it comes", async () => {
        const big = JSON.stringify({ type: 1, padding: "x".repeat(70 * 1024) });
        // A length declared and never sent: refused before any body is read.
        for (const length of [64 * 1024 + 1, 10 * 1024 * 1024]) {
            const declared = await postRaw(server, { ...signedHeaders(signer, big), "content-length": String(length) }, []);
            assert.equal(declared.status, 413, `${length}`);
        }
        // No length at all (chunked): refused once 64 KiB have come.
        const chunk = "x".repeat(16 * 1024);
        const streamed = await postRaw(server, { ...signedHeaders(signer, big), "transfer-encoding": "chunked" },
            Array.from({ length: 8 }, () => chunk));
        assert.equal(streamed.status, 413);
        // Just under the limit is read and checked.
        const fits = JSON.stringify({ type: 1, padding: "x".repeat(60 * 1024) });
        assert.equal((await postSigned(server, fits)).status, 200);
    });

    it("serves the page that its links open", async () => {
        for (const [path, file] of [["/index.html", "index.html"], ["/manifest.webmanifest", "manifest.webmanifest"], ["/icon-192.png", "icon-192.png"]]) {
            const response = await fetch(server.origin + path);
            assert.equal(response.status, 200, path);
            assert.deepEqual(Buffer.from(await response.arrayBuffer()), readFileSync(join(site, file)), path);
        }
    });

    it("makes no request of its own", () => {
        if (backend === "workerd") {
            assert.equal(server.outbound() + customServer.outbound(), 0);
        } else {
            assert.doesNotMatch(server.output() + customServer.output(), /OUTBOUND CONNECTION/);
        }
    });
});

describe(`the Node server's files`, { skip: backend !== "node" }, () => {
    const get = (path, method = "GET") => new Promise((resolve, reject) => {
        // node:http sends the path as written: no normalisation of dot segments.
        const request = httpRequest(`${server.origin}/`, { method, path, agent: false }, (response) => {
            const chunks = [];
            response.on("data", (chunk) => chunks.push(chunk));
            response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
        });
        request.on("error", reject);
        request.end();
    });

    it("serves each file with its type, and the page at /", async () => {
        const files = [
            ["/", "index.html", "text/html; charset=utf-8"],
            ["/index.html", "index.html", "text/html; charset=utf-8"],
            ["/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json; charset=utf-8"],
            ["/sw.js", "sw.js", "text/javascript; charset=utf-8"],
            ["/icon-512.png", "icon-512.png", "image/png"],
            ["/index.html?x=1#y", "index.html", "text/html; charset=utf-8"],
        ];
        for (const [path, file, type] of files) {
            const response = await get(path);
            assert.equal(response.status, 200, path);
            assert.equal(response.headers["content-type"], type, path);
            assert.equal(response.headers["x-content-type-options"], "nosniff");
            assert.deepEqual(response.body, readFileSync(join(site, file)), path);
            const head = await get(path, "HEAD");
            assert.equal(head.status, 200);
            assert.equal(head.headers["content-length"], String(response.body.length));
            assert.equal(head.body.length, 0);
        }
    });

    it("serves nothing outside the site's folder", async () => {
        const paths = ["/../README.md", "/%2e%2e/README.md", "/..%2fREADME.md", "/..%2F..%2FREADME.md", "/%2e%2e%5cREADME.md",
            "/%2e%2e/%2e%2e/etc/passwd", "/%00", "/%zz", "//etc/passwd", "/etc%2fpasswd", "/.hidden", "/index.html/", "/site/index.html"];
        for (const path of paths) {
            const response = await get(path);
            assert.ok(response.status === 404 || response.status === 400, `${path}: ${response.status}`);
            assert.ok(!response.body.includes("textdice"), path);
        }
    });

    it("will not start without a public key, and names it", () => {
        for (const key of [undefined, "", "abc", "z".repeat(64), signer.publicHex.slice(2)]) {
            const env = { PATH: process.env.PATH, PORT: "0", TEXTDICE_SITE: site };
            if (key !== undefined) {
                env.DISCORD_PUBLIC_KEY = key;
            }
            const run = spawnSync(process.execPath, [join(appFolder, "server.mjs")], { env, encoding: "utf8", timeout: 30_000 });
            assert.equal(run.status, 2, `${JSON.stringify(key)}: ${run.stdout}${run.stderr}`);
            assert.match(run.stderr, /DISCORD_PUBLIC_KEY/);
        }
    });

    it("takes GET and HEAD alone for files, and POST alone for interactions", async () => {
        for (const method of ["POST", "PUT", "DELETE", "PATCH"]) {
            const response = await get("/index.html", method);
            assert.equal(response.status, 405, method);
            assert.equal(response.headers.allow, "GET, HEAD");
        }
        const response = await get("/interactions");
        assert.equal(response.status, 405);
        assert.equal(response.headers.allow, "POST");
    });
});
