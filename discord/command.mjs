// The app's one command as Discord registers it: register.mjs sends this
// table, and the handler reads its names from it, so the two cannot disagree.
import { kinds } from "./textdice.mjs";

export const commandName = "textdice";

/** The options' names, as the handler finds them in an interaction. */
export const optionNames = Object.freeze({ kind: "kind", text: "text", private: "private" });

/** @type {import("discord-api-types/v10").RESTPutAPIApplicationCommandsJSONBody} */
export const commands = [
    {
        type: 1, // CHAT_INPUT: a slash command
        name: commandName,
        description: "Twenty dice results from any text: the same text always gives the same results",
        description_localizations: {
            ja: "文字列からダイスの結果を20個出します。同じ文字列なら結果はいつも同じです",
            "en-US": "Twenty dice results from any text: the same text always gives the same results",
        },
        // Installed to servers and to users; used in servers, in DMs with the
        // app and in private channels.
        integration_types: [0, 1],
        contexts: [0, 1, 2],
        options: [
            {
                type: 3, // STRING
                name: optionNames.kind,
                name_localizations: { ja: "ダイス", "en-US": "kind" },
                description: `The dice: ${kinds.join(", ")}`,
                description_localizations: {
                    ja: `ダイスの種類：${kinds.join("、")}`,
                    "en-US": `The dice: ${kinds.join(", ")}`,
                },
                required: true,
                choices: kinds.map((kind) => ({ name: kind, value: kind })),
            },
            {
                type: 3, // STRING
                name: optionNames.text,
                name_localizations: { ja: "文字列", "en-US": "text" },
                description: "Any text; its first five characters decide the results",
                description_localizations: {
                    ja: "任意の文字列。最初の５文字で結果が決まります",
                    "en-US": "Any text; its first five characters decide the results",
                },
                required: true,
            },
            {
                type: 5, // BOOLEAN
                name: optionNames.private,
                name_localizations: { ja: "自分だけ", "en-US": "private" },
                description: "Show the answer to you alone",
                description_localizations: { ja: "自分だけに表示", "en-US": "Show the answer to you alone" },
                required: false,
            },
        ],
    },
];
