// What the Discord app's suite and benchmark share: a key pair of their own
// that signs interactions as Discord does, and the app served by either
// back end on 127.0.0.1 — the Node server (discord/server.mjs) or the worker
// bundled by esbuild, as wrangler bundles it, and run by workerd with a
// config of this file's. Each back end answers requests until stop().
import { spawn } from "node:child_process";
import { generateKeyPairSync, sign } from "node:crypto";
import { once } from "node:events";
import { mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const root = resolve(fileURLToPath(new URL("../..", import.meta.url)));
export const appFolder = join(root, "discord");
const bin = (name) => join(appFolder, "node_modules", ".bin", name);

export function required(name) {
    const value = process.env[name];
    if (!value) {
        throw new Error(`set ${name} (the CTest tests discord_* do)`);
    }
    return value;
}

/** An Ed25519 key pair: the public key in hex, as the Developer Portal shows it, and a signer. */
export function makeSigner() {
    const { publicKey, privateKey } = generateKeyPairSync("ed25519");
    const publicHex = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url").toString("hex");
    return {
        publicHex,
        /** The hex signature of timestamp + body. */
        sign: (timestamp, body) => sign(null, Buffer.concat([Buffer.from(timestamp), Buffer.from(body)]), privateKey)
            .toString("hex"),
    };
}

/** The headers of a body signed now by signer. */
export function signedHeaders(signer, body, timestamp = String(Math.floor(Date.now() / 1000))) {
    return {
        "content-type": "application/json",
        "x-signature-ed25519": signer.sign(timestamp, body),
        "x-signature-timestamp": timestamp,
    };
}

/** A port that was free a moment ago (workerd is given an address, not a socket). */
async function freePort() {
    const server = createServer();
    server.listen(0, "127.0.0.1");
    await once(server, "listening");
    const { port } = server.address();
    server.close();
    await once(server, "close");
    return port;
}

// Waits until url answers, or the process ends, or the deadline passes.
async function answering(url, child, output, deadlineMs = 30_000) {
    const deadline = Date.now() + deadlineMs;
    while (Date.now() < deadline) {
        if (child.exitCode !== null || child.signalCode !== null) {
            throw new Error(`the server ended before it answered:\n${output()}`);
        }
        try {
            await (await fetch(url)).arrayBuffer();
            return;
        } catch {
            await new Promise((done) => setTimeout(done, 50));
        }
    }
    throw new Error(`the server did not answer within ${deadlineMs} ms:\n${output()}`);
}

function collect(child) {
    let text = "";
    child.stdout.on("data", (chunk) => { text += chunk; });
    child.stderr.on("data", (chunk) => { text += chunk; });
    return () => text;
}

async function stopChild(child) {
    if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        await once(child, "exit");
    }
}

// Reports on stderr every outbound request a Node process tries: fetch (which
// it also refuses) and any client socket (node:http, node:net).
const outboundProbe = `data:text/javascript,${encodeURIComponent(
    'import dc from "node:diagnostics_channel";' +
    'const report = () => process.stderr.write("OUTBOUND CONNECTION\\n");' +
    'dc.subscribe("net.client.socket", report);' +
    'globalThis.fetch = async () => { report(); throw new TypeError("no requests here"); };')}`;

/**
 * The Node server with the given key and page URL (unset: its default).
 * @returns {Promise<{ url: string, origin: string, output: () => string, stop: () => Promise<void> }>}
 */
export async function startNode({ publicHex, pageUrl, site }) {
    const port = await freePort();
    const env = { ...process.env, PORT: String(port), HOST: "127.0.0.1", DISCORD_PUBLIC_KEY: publicHex, TEXTDICE_SITE: site };
    delete env.TEXTDICE_PAGE_URL;
    if (pageUrl !== undefined) {
        env.TEXTDICE_PAGE_URL = pageUrl;
    }
    const child = spawn(process.execPath, ["--import", outboundProbe, join(appFolder, "server.mjs")],
        { env, stdio: ["ignore", "pipe", "pipe"] });
    const output = collect(child);
    const origin = `http://127.0.0.1:${port}`;
    await answering(`${origin}/`, child, output);
    return { url: `${origin}/interactions`, origin, output, stop: () => stopChild(child) };
}

/** The worker bundled as wrangler bundles it (esbuild, ES module): its path and size. */
export async function bundleWorker(folder) {
    const outfile = join(folder, "worker.mjs");
    const child = spawn(bin("esbuild"), [join(appFolder, "worker.mjs"), "--bundle", "--format=esm",
        "--platform=neutral", "--minify", `--outfile=${outfile}`, "--log-level=warning"], { stdio: ["ignore", "inherit", "inherit"] });
    const [code] = await once(child, "exit");
    if (code !== 0) {
        throw new Error(`esbuild failed (${code})`);
    }
    return { path: outfile, bytes: statSync(outfile).size };
}

// A capnp text literal.
const capnpText = (text) => JSON.stringify(text);

/**
 * The worker in workerd, with the site's folder as its ASSETS binding (what
 * Cloudflare serves from [assets]) and every outbound request sent to a
 * tripwire that counts it.
 * @returns {Promise<{ url: string, origin: string, output: () => string, outbound: () => number, stop: () => Promise<void> }>}
 */
export async function startWorkerd({ publicHex, pageUrl, site }) {
    const folder = mkdtempSync(join(tmpdir(), "textdice-workerd-"));
    let outboundCount = 0;
    const tripwire = createServer((request, response) => {
        outboundCount += 1;
        response.writeHead(502).end();
    });
    tripwire.listen(0, "127.0.0.1");
    await once(tripwire, "listening");
    try {
        await bundleWorker(folder);
        const port = await freePort();
        const bindings = [`(name = "DISCORD_PUBLIC_KEY", text = ${capnpText(publicHex)})`, '(name = "ASSETS", service = "site")'];
        if (pageUrl !== undefined) {
            bindings.push(`(name = "TEXTDICE_PAGE_URL", text = ${capnpText(pageUrl)})`);
        }
        writeFileSync(join(folder, "config.capnp"), `using Workerd = import "/workerd/workerd.capnp";
const config :Workerd.Config = (
  services = [
    (name = "main", worker = .worker),
    (name = "site", disk = (path = ${capnpText(site)}, writable = false)),
    (name = "tripwire", external = (address = "127.0.0.1:${tripwire.address().port}", http = ())),
  ],
  sockets = [(name = "http", address = "127.0.0.1:${port}", http = (), service = "main")],
);
const worker :Workerd.Worker = (
  modules = [(name = "worker.mjs", esModule = embed "worker.mjs")],
  compatibilityDate = "2025-12-01",
  bindings = [${bindings.join(", ")}],
  globalOutbound = "tripwire",
);
`);
        const child = spawn(bin("workerd"), ["serve", join(folder, "config.capnp")], { stdio: ["ignore", "pipe", "pipe"] });
        const output = collect(child);
        const origin = `http://127.0.0.1:${port}`;
        await answering(`${origin}/index.html`, child, output);
        return {
            url: `${origin}/interactions`,
            origin,
            output,
            outbound: () => outboundCount,
            stop: async () => {
                await stopChild(child);
                tripwire.close();
                rmSync(folder, { recursive: true, force: true });
            },
        };
    } catch (error) {
        tripwire.close();
        rmSync(folder, { recursive: true, force: true });
        throw error;
    }
}

/** The back end that TEXTDICE_DISCORD_BACKEND names (node or workerd). */
export function starterOf(backend) {
    const starters = { node: startNode, workerd: startWorkerd };
    const start = starters[backend];
    if (!start) {
        throw new Error(`TEXTDICE_DISCORD_BACKEND must be node or workerd, not ${JSON.stringify(backend)}`);
    }
    return start;
}
