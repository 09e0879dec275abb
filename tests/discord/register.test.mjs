// discord/register.mjs without Discord: the request it would send (the one
// command table, to the global or one server's commands), what it says when
// Discord refuses, and its checks of the environment, none of which prints
// the token.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { describe, it } from "node:test";
import { appFolder } from "./harness.mjs";
import { commands, optionNames } from "../../discord/command.mjs";
import { refusal, registration } from "../../discord/register.mjs";

describe("register.mjs", () => {
    it("puts the command table, to every server or to one", () => {
        const global = registration({ applicationId: "111", token: "secret-token" });
        assert.equal(global.url, "https://discord.com/api/v10/applications/111/commands");
        assert.equal(global.init.method, "PUT");
        assert.equal(global.init.headers.authorization, "Bot secret-token");
        assert.equal(global.init.headers["content-type"], "application/json");
        assert.deepEqual(JSON.parse(global.init.body), commands);
        const guild = registration({ applicationId: "111", token: "secret-token", guild: "222" });
        assert.equal(guild.url, "https://discord.com/api/v10/applications/111/guilds/222/commands");
        assert.equal(guild.init.body, global.init.body);
    });

    it("describes /textdice as the handler reads it", () => {
        assert.equal(commands.length, 1);
        const [command] = commands;
        assert.equal(command.name, "textdice");
        assert.deepEqual(command.integration_types, [0, 1]);
        assert.deepEqual(command.contexts, [0, 1, 2]);
        assert.deepEqual(command.options.map((option) => [option.name, option.type, option.required]),
            [[optionNames.kind, 3, true], [optionNames.text, 3, true], [optionNames.private, 5, false]]);
        assert.deepEqual(command.options[0].choices.map((choice) => choice.value), ["1D6", "2D6", "1D10"]);
        assert.equal(command.options[2].description_localizations.ja, "自分だけに表示");
        // Discord's rules for names and descriptions, in both languages.
        for (const item of [command, ...command.options]) {
            for (const name of [item.name, ...Object.values(item.name_localizations ?? {})]) {
                assert.match(name, /^[-_'\p{L}\p{N}]{1,32}$/u);
                assert.equal(name, name.toLowerCase());
            }
            for (const description of [item.description, ...Object.values(item.description_localizations)]) {
                assert.ok(description.length >= 1 && description.length <= 100, description);
            }
            assert.deepEqual(Object.keys(item.description_localizations).sort(), ["en-US", "ja"]);
        }
    });

    it("names Discord's refusal: its status and its error JSON", async () => {
        const error = { message: "Invalid Form Body", code: 50035, errors: { 0: { name: { _errors: [{ code: "APPLICATION_COMMAND_INVALID_NAME", message: "Command name is invalid" }] } } } };
        const said = await refusal(new Response(JSON.stringify(error), { status: 400, statusText: "Bad Request" }));
        assert.match(said, /400 Bad Request/);
        assert.match(said, /Invalid Form Body/);
        assert.match(said, /APPLICATION_COMMAND_INVALID_NAME/);
        assert.match(said, /50035/);
        const text = await refusal(new Response("upstream gone", { status: 502, statusText: "Bad Gateway" }));
        assert.match(text, /502 Bad Gateway\nupstream gone/);
    });

    it("names what is missing, sends nothing and never prints the token", () => {
        const cases = [
            [{}, /DISCORD_APPLICATION_ID[\s\S]*DISCORD_TOKEN/, []],
            [{ DISCORD_APPLICATION_ID: "not-an-id", DISCORD_TOKEN: "very-secret-token" }, /DISCORD_APPLICATION_ID/, []],
            [{ DISCORD_APPLICATION_ID: "111", DISCORD_TOKEN: "very-secret-token" }, /--guild/, ["--guild", "x"]],
        ];
        for (const [env, message, args] of cases) {
            const run = spawnSync(process.execPath, [join(appFolder, "register.mjs"), ...args],
                { env: { PATH: process.env.PATH, ...env }, encoding: "utf8", timeout: 30_000 });
            assert.equal(run.status, 2, run.stderr);
            assert.match(run.stderr, message);
            assert.doesNotMatch(run.stdout + run.stderr, /very-secret-token/);
        }
    });
});
