// Registers /textdice with Discord: puts command.mjs's table as the
// application's commands (PUT replaces them all), for every server and user,
// or for one server at once with --guild ID (global commands may take a while
// to show in clients; a server's show at once).
//
// Usage: DISCORD_APPLICATION_ID=… DISCORD_TOKEN=… node register.mjs [--guild ID]
// The token is the bot token from the Developer Portal; it is sent to Discord
// alone and never printed.
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { commands } from "./command.mjs";

const api = "https://discord.com/api/v10";

/**
 * The request that registers the commands.
 * @param {{ applicationId: string, token: string, guild?: string }} target
 * @returns {{ url: string, init: RequestInit }}
 */
export function registration({ applicationId, token, guild }) {
    const path = guild === undefined
        ? `/applications/${applicationId}/commands`
        : `/applications/${applicationId}/guilds/${guild}/commands`;
    return {
        url: api + path,
        init: {
            method: "PUT",
            headers: { authorization: `Bot ${token}`, "content-type": "application/json" },
            body: JSON.stringify(commands),
        },
    };
}

/**
 * What went wrong, from Discord's answer: its status and its error JSON.
 * @param {Response} response
 */
export async function refusal(response) {
    const text = await response.text();
    let detail = text;
    try {
        detail = JSON.stringify(JSON.parse(text), null, 2);
    } catch {
        // not JSON: shown as it came
    }
    return `Discord refused the commands: ${response.status} ${response.statusText}\n${detail}`;
}

const snowflake = /^[0-9]{1,20}$/;

async function main() {
    const { values } = parseArgs({ options: { guild: { type: "string" } } });
    const applicationId = process.env.DISCORD_APPLICATION_ID ?? "";
    const token = process.env.DISCORD_TOKEN ?? "";
    const problems = [];
    if (!snowflake.test(applicationId)) {
        problems.push("set DISCORD_APPLICATION_ID to the application's ID (General Information in the Developer Portal)");
    }
    if (token === "") {
        problems.push("set DISCORD_TOKEN to the application's bot token (Bot in the Developer Portal)");
    }
    if (values.guild !== undefined && !snowflake.test(values.guild)) {
        problems.push("--guild takes a server's ID (a number)");
    }
    if (problems.length > 0) {
        console.error(problems.map((problem) => `register: ${problem}`).join("\n"));
        process.exit(2);
    }
    const { url, init } = registration({ applicationId, token, guild: values.guild });
    let response;
    try {
        response = await fetch(url, init);
    } catch (error) {
        console.error(`register: cannot reach Discord: ${error instanceof Error ? error.message : error}`);
        process.exit(1);
    }
    if (!response.ok) {
        console.error(`register: ${await refusal(response)}`);
        process.exit(1);
    }
    const registered = await response.json();
    const where = values.guild === undefined ? "for every server and user" : `in server ${values.guild}`;
    console.log(`register: ${registered.map((command) => `/${command.name}`).join(", ")} registered ${where}`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    await main();
}
