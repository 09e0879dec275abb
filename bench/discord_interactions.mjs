// The Discord app's figures: the time per signed interaction (median and
// p99 over 10,000 /textdice rolls posted one after another over one kept-alive
// connection, after 500 to warm up; node:http as the client) in workerd and in Node, and the size of
// the worker as wrangler would upload it (bundled and minified by esbuild).
// Signing is done before the clock starts. Needs the web tree's build
// (./scripts/build-web.sh) and the app's packages (npm ci --prefix discord).
// Usage: node bench/discord_interactions.mjs [COUNT]
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { Agent, request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { kinds } from "../discord/textdice.mjs";
import { bundleWorker, makeSigner, root, signedHeaders, startNode, startWorkerd } from "../tests/discord/harness.mjs";

const count = Number(process.argv[2] ?? 10_000);
const warmUp = 500;
const site = join(root, "build-web", "wasm", "web", "site");
const texts = readFileSync(join(root, "tests", "data", "seed_texts.txt"), "utf8").split("\n").filter((line) => line !== "");
const signer = makeSigner();

// Every request signed beforehand: a roll of one recorded text and kind.
const requests = Array.from({ length: count + warmUp }, (_, i) => {
    const body = JSON.stringify({
        type: 2, id: String(i), application_id: "1", token: "t", version: 1,
        data: { id: "2", name: "textdice", type: 1, options: [
            { name: "kind", type: 3, value: kinds[i % kinds.length] },
            { name: "text", type: 3, value: `${texts[i % texts.length]}のダイス` },
        ] },
    });
    return { body, headers: signedHeaders(signer, body) };
});

// One kept-alive connection (node:http: fetch reconnects to workerd each time).
const agent = new Agent({ keepAlive: true, maxSockets: 1 });

function post(url, body, headers) {
    return new Promise((resolve, reject) => {
        const posted = request(url, { method: "POST", agent, headers: { ...headers, "content-length": Buffer.byteLength(body) } },
            (response) => {
                const chunks = [];
                response.on("data", (chunk) => chunks.push(chunk));
                response.on("end", () => resolve({ status: response.statusCode, answer: JSON.parse(Buffer.concat(chunks)) }));
            });
        posted.on("error", reject);
        posted.end(body);
    });
}

function percentile(sorted, fraction) {
    return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

async function measure(name, start) {
    const server = await start({ publicHex: signer.publicHex, site });
    try {
        const times = [];
        for (const [i, { body, headers }] of requests.entries()) {
            const begun = performance.now();
            const { status, answer } = await post(server.url, body, headers);
            const took = performance.now() - begun;
            if (status !== 200 || answer.type !== 4) {
                throw new Error(`${name}: ${status} ${JSON.stringify(answer)}`);
            }
            if (i >= warmUp) {
                times.push(took);
            }
        }
        times.sort((a, b) => a - b);
        console.log(`${name.padEnd(8)} ${count} interactions: median ${percentile(times, 0.5).toFixed(3)} ms, `
            + `p99 ${percentile(times, 0.99).toFixed(3)} ms`);
    } finally {
        await server.stop();
    }
}

const folder = mkdtempSync(join(tmpdir(), "textdice-bundle-"));
try {
    const bundle = await bundleWorker(folder);
    const gzipped = gzipSync(readFileSync(bundle.path), { level: 9 }).length;
    console.log(`worker bundle: ${bundle.bytes} bytes (${gzipped} gzipped), esbuild --bundle --minify`);
} finally {
    rmSync(folder, { recursive: true, force: true });
}
await measure("workerd", startWorkerd);
await measure("node", startNode);
