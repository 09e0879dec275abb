// /textdice on Node (node:http), for a machine behind an HTTPS proxy: Discord
// posts interactions to /interactions, and GET or HEAD of anything else
// serves the hosted page's files that its roll links open.
//
// Environment: DISCORD_PUBLIC_KEY (the application's public key, required),
// PORT (8787 unless set; 0 picks a free one), HOST (127.0.0.1 unless set),
// TEXTDICE_PAGE_URL (the page roll links open; this server's own page,
// https://<Host header>/, unless set) and TEXTDICE_SITE (the page's folder;
// the web tree's build-web/wasm/web/site unless set).
import { lstat, readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { answerInteraction, isPublicKey, maxBodyBytes } from "./interactions.mjs";

const contentTypes = new Map([
    [".html", "text/html; charset=utf-8"],
    [".js", "text/javascript; charset=utf-8"],
    [".mjs", "text/javascript; charset=utf-8"],
    [".css", "text/css; charset=utf-8"],
    [".json", "application/json; charset=utf-8"],
    [".webmanifest", "application/manifest+json; charset=utf-8"],
    [".png", "image/png"],
    [".svg", "image/svg+xml"],
    [".ico", "image/x-icon"],
    [".txt", "text/plain; charset=utf-8"],
    [".zip", "application/zip"],
]);

// A file of the site is named by one path segment of these characters, not
// starting with a dot: no separator, no "..", no hidden file can be asked for.
const fileName = /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/;

/**
 * @param {import("node:http").ServerResponse} response
 * @param {number} status
 * @param {object} body
 * @param {Record<string, string>} [headers]
 */
function sendJson(response, status, body, headers = {}) {
    const bytes = Buffer.from(JSON.stringify(body));
    response.writeHead(status, {
        "content-type": "application/json; charset=utf-8",
        "content-length": bytes.length,
        ...headers,
    });
    response.end(bytes);
}

/**
 * @param {import("node:http").ServerResponse} response
 * @param {number} status
 * @param {string} text
 * @param {Record<string, string>} [headers]
 */
function sendText(response, status, text, headers = {}) {
    const bytes = Buffer.from(`${text}\n`);
    response.writeHead(status, {
        "content-type": "text/plain; charset=utf-8",
        "content-length": bytes.length,
        "x-content-type-options": "nosniff",
        ...headers,
    });
    response.end(bytes);
}

/**
 * The request's body, or null once it is known to exceed maxBodyBytes: by
 * its Content-Length before any of it is read, else as soon as that much has come.
 * @param {import("node:http").IncomingMessage} request
 * @returns {Promise<Buffer | null>}
 */
function readBody(request) {
    const declared = request.headers["content-length"];
    if (declared !== undefined && !(Number(declared) <= maxBodyBytes)) {
        return Promise.resolve(null);
    }
    return new Promise((done, fail) => {
        const chunks = [];
        let size = 0;
        const onData = (chunk) => {
            size += chunk.length;
            if (size > maxBodyBytes) {
                // Nothing more is kept; what the client still sends is let
                // through unread on a connection kept open, so that it gets
                // the 413 rather than a reset (requestTimeout bounds how long).
                request.off("data", onData);
                request.resume();
                done(null);
                return;
            }
            chunks.push(chunk);
        };
        request.on("data", onData);
        request.on("end", () => done(Buffer.concat(chunks, size)));
        request.on("error", fail);
    });
}

/**
 * Serves one file of the site, or 404.
 * @param {string} site
 * @param {import("node:http").IncomingMessage} request
 * @param {import("node:http").ServerResponse} response
 * @param {string} pathname the request's path, still percent-encoded
 */
async function serveFile(site, request, response, pathname) {
    let name;
    try {
        name = decodeURIComponent(pathname.slice(1));
    } catch {
        sendText(response, 400, "bad path");
        return;
    }
    if (name === "") {
        name = "index.html";
    }
    if (!fileName.test(name)) {
        sendText(response, 404, "not found");
        return;
    }
    const path = join(site, name);
    let bytes;
    try {
        if (!(await lstat(path)).isFile()) {
            sendText(response, 404, "not found");
            return;
        }
        bytes = await readFile(path);
    } catch {
        sendText(response, 404, "not found");
        return;
    }
    response.writeHead(200, {
        "content-type": contentTypes.get(extname(name).toLowerCase()) ?? "application/octet-stream",
        "content-length": bytes.length,
        "x-content-type-options": "nosniff",
        // Revalidated on each visit, so that a new release copied over is taken;
        // the page's service worker keeps it for use offline.
        "cache-control": "no-cache",
    });
    response.end(request.method === "HEAD" ? undefined : bytes);
}

/**
 * The server: interactions at /interactions, the site's files elsewhere.
 * @param {{ publicKey: string, pageUrl?: string, site: string }} options
 */
export function createTextdiceServer({ publicKey, pageUrl, site }) {
    const server = createServer(async (request, response) => {
        try {
            const { pathname } = new URL(request.url ?? "/", "http://localhost");
            if (pathname !== "/interactions") {
                if (request.method !== "GET" && request.method !== "HEAD") {
                    sendText(response, 405, "only GET and HEAD", { allow: "GET, HEAD" });
                    return;
                }
                await serveFile(site, request, response, pathname);
                return;
            }
            if (request.method !== "POST") {
                sendJson(response, 405, { error: "interactions are POSTed" }, { allow: "POST" });
                return;
            }
            const body = await readBody(request);
            if (body === null) {
                // Refused by its length, the body is not waited for; refused as
                // it came, its rest is let through unread.
                const declared = request.headers["content-length"] !== undefined;
                sendJson(response, 413, { error: "the body is too large" }, declared ? { connection: "close" } : {});
                return;
            }
            const answer = await answerInteraction({
                publicKey,
                pageUrl: pageUrl || `https://${request.headers.host ?? "localhost"}/`,
                signature: request.headers["x-signature-ed25519"]?.toString(),
                timestamp: request.headers["x-signature-timestamp"]?.toString(),
                body,
            });
            sendJson(response, answer.status, answer.body);
        } catch (error) {
            console.error(`textdice: ${error instanceof Error ? error.message : error}`);
            if (!response.headersSent) {
                sendJson(response, 500, { error: "internal error" });
            } else {
                response.destroy();
            }
        }
    });
    // Slow clients are cut off: an interaction is answered within Discord's three seconds.
    server.requestTimeout = 10_000;
    server.headersTimeout = 10_000;
    return server;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const publicKey = process.env.DISCORD_PUBLIC_KEY ?? "";
    if (!isPublicKey(publicKey)) {
        console.error("textdice: set DISCORD_PUBLIC_KEY to the application's public key (64 hex digits, from the Developer Portal)");
        process.exit(2);
    }
    const site = resolve(process.env.TEXTDICE_SITE || fileURLToPath(new URL("../build-web/wasm/web/site", import.meta.url)));
    const port = Number(process.env.PORT ?? 8787);
    const host = process.env.HOST || "127.0.0.1";
    const server = createTextdiceServer({ publicKey, pageUrl: process.env.TEXTDICE_PAGE_URL, site });
    server.listen(port, host, () => {
        const address = server.address();
        const where = typeof address === "object" && address
            ? `${address.family === "IPv6" ? `[${address.address}]` : address.address}:${address.port}` : String(address);
        console.log(`textdice: listening on http://${where}/ (interactions at /interactions, the page from ${site})`);
    });
    for (const signal of ["SIGINT", "SIGTERM"]) {
        process.on(signal, () => server.close(() => process.exit(0)));
    }
}
