// /textdice on Cloudflare Workers (wrangler.toml). Discord posts interactions
// to /interactions; Cloudflare serves the page's files (the [assets] folder)
// before the worker runs, so every other GET that reaches it is one that no
// file matches, and goes to the assets binding for its 404.
import { answerInteraction, isPublicKey, readBody, responseOf } from "./interactions.mjs";

/** @param {number} status @param {string} message */
function failure(status, message, headers = {}) {
    return responseOf({ status, body: { error: message } }, headers);
}

export default {
    /**
     * @param {Request} request
     * @param {{ DISCORD_PUBLIC_KEY?: string, TEXTDICE_PAGE_URL?: string, ASSETS?: { fetch(request: Request): Promise<Response> } }} env
     */
    async fetch(request, env) {
        const url = new URL(request.url);
        if (url.pathname !== "/interactions") {
            if ((request.method === "GET" || request.method === "HEAD") && env.ASSETS) {
                return env.ASSETS.fetch(request);
            }
            return failure(404, "not found");
        }
        if (request.method !== "POST") {
            return failure(405, "interactions are POSTed", { allow: "POST" });
        }
        if (!isPublicKey(env.DISCORD_PUBLIC_KEY)) {
            return failure(500, "DISCORD_PUBLIC_KEY is not set to the application's public key");
        }
        const body = await readBody(request);
        if (body === null) {
            return failure(413, "the body is too large");
        }
        return responseOf(await answerInteraction({
            publicKey: env.DISCORD_PUBLIC_KEY,
            pageUrl: env.TEXTDICE_PAGE_URL || `${url.origin}/`,
            signature: request.headers.get("x-signature-ed25519"),
            timestamp: request.headers.get("x-signature-timestamp"),
            body,
        }));
    },
};
