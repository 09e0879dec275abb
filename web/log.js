// The roll log below the form: every roll of this page, newest first, kept in
// this browser's localStorage (never sent anywhere) and still kept for the
// open page where storage is full or forbidden. It exports as JSON Lines in
// the roller's --json shape plus the time, copies as plain text for a chat,
// and checks a JSON Lines file against the engine as a separate list, line
// by line, never merged into the log. The form's script reports each roll
// ("textdice-roll") and, once the engine is ready, a way to roll for a check
// ("textdice-ready").
"use strict";

(() => {
    const $ = (id) => document.getElementById(id);
    const region = $("Log");
    const list = $("LogList");
    const more = $("LogMore");
    const notes = $("LogNotes");
    const status = $("LogStatus");
    const confirmation = $("LogConfirm");
    const checkRegion = $("LogCheck");
    const checkList = $("LogCheckList");
    const checkSummary = $("LogCheckSummary");
    const kinds = Array.from(document.querySelectorAll("[data-role=form] button[data-kind]"), (button) => button.dataset.kind);
    // How many of a text's first units decide its answer, as the engine says.
    const seedUnits = Number(document.querySelector("[data-role=input]").dataset.seedUnits);

    // At least this many rolls are kept; past it the oldest go.
    const Capacity = 10000;
    // A roll writes only itself, "textdice-log:N" for entry N, and every
    // Chunk entries are gathered under "textdice-log:c:K" (entries K × Chunk
    // on), so that a log of 10,000 reads in a few hundred keys: browsers
    // write a long value slowly, and read many keys slowly.
    // "textdice-log" holds {first, next}, the numbers of the oldest entry kept
    // and of the next.
    const Chunk = 100;
    const MetaKey = "textdice-log";
    const entryKey = (number) => `${MetaKey}:${number}`;
    const chunkKey = (number) => `${MetaKey}:c:${Math.floor(number / Chunk)}`;
    // Shown at first, and how many more each press of さらに表示 shows.
    const Page = 100;
    // The longest piece of a text that an entry shows; the log keeps it whole.
    const ShownUnits = 200;

    // Entries, oldest first: {text, kind, seed, output, time, link, reason}.
    let entries = [];
    let first = 0; // the number of entries[0]
    let shown = 0; // how many of the newest the list shows
    let limit = Page; // how many it may show: more after さらに表示

    // One note each, at most once a page, seen in the region and said.
    const noted = new Set();
    function note(message) {
        if (!noted.has(message)) {
            noted.add(message);
            notes.append(Object.assign(document.createElement("p"), { textContent: message }));
            notes.hidden = false;
            say(message);
        }
    }
    // A new text node is a new announcement, even of the same words.
    const say = (message) => { status.textContent = message; };

    const NotKept = "このブラウザーには記録を保存できないため、記録はこのページを閉じると消えます。";
    const Dropped = `記録が ${Capacity.toLocaleString("ja-JP")} 件を超えたため、古いものから消しています。`;

    // localStorage, or null where the browser forbids it.
    const storage = (() => {
        try {
            return window.localStorage;
        } catch {
            return null;
        }
    })();

    // Stored compactly, [text, kind, seed, output, time in ms, reason or 0],
    // a link rebuilt from its kind and text: what a browser reads at load
    // costs by the byte.
    const pack = (entry) => [entry.text, entry.kind, entry.seed, entry.output, Date.parse(entry.time),
        entry.link ? 0 : entry.reason];
    const unpack = ([text, kind, seed, output, time, reason]) => ({ text, kind, seed, output,
        time: new Date(time).toISOString(), link: reason ? null : `#${new URLSearchParams({ kind, text })}`,
        reason: reason || null });

    function load() {
        if (!storage) {
            return;
        }
        try {
            const meta = JSON.parse(storage.getItem(MetaKey) ?? "null");
            if (!meta || !Number.isSafeInteger(meta.first) || !Number.isSafeInteger(meta.next)) {
                return;
            }
            const loaded = [];
            for (let start = meta.first - (meta.first % Chunk); start < meta.next; start += Chunk) {
                const chunk = JSON.parse(storage.getItem(chunkKey(start)) ?? "null") ??
                    Array.from({ length: Math.min(Chunk, meta.next - start) },
                        (_, i) => JSON.parse(storage.getItem(entryKey(start + i)) ?? "null"));
                chunk.forEach((entry, i) => {
                    if (entry && start + i >= meta.first) { // one that could not be written is missing
                        loaded.push(unpack(entry));
                    }
                });
            }
            entries = loaded;
            first = meta.next - loaded.length;
        } catch {
            entries = []; // a log that cannot be read is started anew
            first = 0;
        }
    }

    // Writes the newest entry, its chunk when that is full, and the numbers;
    // anything refused (a full or forbidden storage) leaves the log to this
    // page.
    function save() {
        if (!storage) {
            note(NotKept);
            return;
        }
        try {
            const next = first + entries.length;
            if (entries.length > 0) {
                const last = next - 1;
                storage.setItem(entryKey(last), JSON.stringify(pack(entries.at(-1))));
                if (next % Chunk === 0) {
                    const start = next - Chunk;
                    const chunk = Array.from({ length: Chunk },
                        (_, i) => (start + i >= first ? pack(entries[start + i - first]) : null));
                    storage.setItem(chunkKey(start), JSON.stringify(chunk));
                    for (let number = start; number < next; ++number) {
                        storage.removeItem(entryKey(number));
                    }
                }
            }
            storage.setItem(MetaKey, JSON.stringify({ first, next }));
        } catch {
            note(NotKept);
        }
    }

    // Removes what is kept of entries from to to, where storage allows.
    function forget(from, to) {
        try {
            for (let number = from; number < to; ++number) {
                storage?.removeItem(entryKey(number));
                if ((number + 1) % Chunk === 0) {
                    storage?.removeItem(chunkKey(number));
                }
            }
        } catch {
            // nothing kept to remove
        }
    }

    // The page's address with a roll's fragment, as a player shares it.
    const address = (link) => new URL(link, location.href).href;
    // Text2's numbers (" 4, 6, 1, …"), or null for a message.
    const resultsOf = (output) => (/^\s*\d+(\s*,\s*\d+)*\s*$/u.test(output) ? output.split(",").map(Number) : null);
    const timeText = (time) => new Date(time).toLocaleString("ja-JP");
    const shownText = (text) => (text.length > ShownUnits
        ? `${text.slice(0, ShownUnits)}…（全 ${text.length.toLocaleString("ja-JP")} 文字）` : text);

    function line(className, text) {
        return Object.assign(document.createElement("div"), { className, textContent: text });
    }

    function entryItem(entry) {
        const item = document.createElement("li");
        const head = line("log-head", `${entry.kind}　`);
        const time = Object.assign(document.createElement("time"), { dateTime: entry.time,
            textContent: timeText(entry.time) });
        head.append(time);
        item.append(head, line("log-text", `テキスト：${shownText(entry.text)}`),
            line("log-output", `結果：${entry.output}`));
        if (entry.link) {
            const link = Object.assign(document.createElement("a"), { href: address(entry.link) });
            link.textContent = link.href;
            const where = line("log-link", "リンク：");
            where.append(link);
            item.append(where);
        } else {
            item.append(line("log-link", `リンクなし：${entry.reason}`));
        }
        return item;
    }

    // The newest `count` entries, newest first.
    function render(count) {
        shown = Math.min(count, entries.length);
        const fragment = document.createDocumentFragment();
        for (let i = entries.length - 1; i >= entries.length - shown; --i) {
            fragment.append(entryItem(entries[i]));
        }
        list.replaceChildren(fragment);
        more.hidden = shown >= entries.length;
    }

    more.addEventListener("click", () => {
        const from = entries.length - shown;
        const fragment = document.createDocumentFragment();
        for (let i = from - 1; i >= Math.max(0, from - Page * 5); --i) {
            fragment.append(entryItem(entries[i]));
        }
        shown += fragment.childNodes.length;
        limit = shown;
        list.append(fragment);
        more.hidden = shown >= entries.length;
    });

    document.addEventListener("textdice-roll", (event) => {
        const { text, kind, seed, output, link, reason } = event.detail;
        const entry = { text, kind, seed, output, time: new Date().toISOString(), link, reason };
        entries.push(entry);
        if (entries.length > Capacity) {
            const dropped = entries.length - Capacity;
            entries.splice(0, dropped);
            forget(first, first + dropped);
            first += dropped;
            note(Dropped);
        }
        // The newest first; the list stays as long as it was.
        list.prepend(entryItem(entry));
        if (shown < limit && shown < entries.length) {
            ++shown;
        } else {
            list.lastElementChild.remove();
        }
        more.hidden = shown >= entries.length;
        save();
    });

    // Export: one JSON object a line, as `textdice-roll --json KIND` writes
    // it, with the time; a text too short has the roller's "error".
    function jsonLine(entry) {
        const results = resultsOf(entry.output);
        const object = results
            ? { text: entry.text, kind: entry.kind, seed: entry.seed, results }
            : { text: entry.text, kind: entry.kind, error: entry.output };
        object.time = entry.time;
        return JSON.stringify(object);
    }

    $("LogExport").addEventListener("click", () => {
        const blob = new Blob(entries.map((entry) => `${jsonLine(entry)}\n`), { type: "application/jsonl" });
        const url = URL.createObjectURL(blob);
        const stamp = new Date().toISOString().slice(0, 19).replace(/[-:]/gu, "").replace("T", "-");
        const download = Object.assign(document.createElement("a"), { href: url, download: `textdice-log-${stamp}.jsonl` });
        document.body.append(download);
        download.click();
        download.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        say(`${entries.length.toLocaleString("ja-JP")} 件を JSON Lines で保存しました。`);
    });

    // For a chat: one line a roll, oldest first, each with its link (or why
    // it has none).
    $("LogCopy").addEventListener("click", () => {
        const text = entries.map((entry) => `${entry.kind}「${entry.text}」 ${entry.output} ${
            entry.link ? address(entry.link) : `（リンクなし：${entry.reason}）`}`).join("\n");
        Promise.resolve().then(() => navigator.clipboard.writeText(text)).then(
            () => say(`${entries.length.toLocaleString("ja-JP")} 件をクリップボードにコピーしました。`),
            () => say("クリップボードにコピーできませんでした。"));
    });

    // Clearing asks first, in the page.
    $("LogClear").addEventListener("click", () => {
        confirmation.hidden = false;
        $("LogClearNo").focus();
    });
    $("LogClearNo").addEventListener("click", () => {
        confirmation.hidden = true;
        $("LogClear").focus();
    });
    $("LogClearYes").addEventListener("click", () => {
        try { // every entry's key, those of entries that failed to load too
            for (let i = storage ? storage.length - 1 : -1; i >= 0; --i) {
                const key = storage.key(i);
                if (key?.startsWith(`${MetaKey}:`)) {
                    storage.removeItem(key);
                }
            }
        } catch {
            // nothing kept to remove
        }
        first += entries.length;
        entries = [];
        save();
        limit = Page;
        render(Page);
        confirmation.hidden = true;
        $("LogClear").focus();
        say("記録を消しました。");
    });

    // Checking a file: each line that is a roll is rolled again; the answer
    // of a text is the same for the same kind and first units, so each is
    // rolled once.
    let roll = null; // the engine's, once it is ready
    const pendingChecks = [];
    document.addEventListener("textdice-ready", (event) => {
        roll = event.detail.roll;
        for (const task of pendingChecks.splice(0)) {
            task();
        }
    });

    // Why a parsed line is not a roll, or null where it is one.
    function notARoll(object) {
        if (typeof object !== "object" || object === null || Array.isArray(object)) {
            return "JSON のオブジェクトではありません";
        }
        if (typeof object.text !== "string") {
            return "text がありません";
        }
        if (object.kind !== undefined && !kinds.includes(object.kind)) {
            return `kind が ${kinds.join("、")} のどれでもありません`;
        }
        if (Array.isArray(object.results)) {
            if (object.kind === undefined) {
                return "kind がありません";
            }
            return object.results.every(Number.isInteger) ? null : "results が整数の並びではありません";
        }
        return typeof object.error === "string" ? null : "results も error もありません";
    }

    function check(lines) {
        const answers = new Map();
        const answerOf = (kind, text) => {
            const key = `${kind}\n${text.slice(0, seedUnits)}`;
            let answer = answers.get(key);
            if (!answer) {
                answer = roll(kind, text);
                answers.set(key, answer);
            }
            return answer;
        };
        const rows = [];
        let matched = 0;
        let mismatched = 0;
        let skipped = 0;
        lines.forEach((source, index) => {
            const number = index + 1;
            if (source.trim() === "") {
                return;
            }
            let object;
            let why;
            try {
                object = JSON.parse(source);
                why = notARoll(object);
            } catch {
                why = "JSON として読めません";
            }
            if (why) {
                ++skipped;
                rows.push(`${number} 行目：ロールではないため飛ばしました（${why}）`);
                return;
            }
            const kind = object.kind ?? kinds[0]; // a text too short is too short for any kind
            const answer = answerOf(kind, object.text);
            const results = resultsOf(answer.output);
            const same = results
                ? Array.isArray(object.results) && object.results.length === results.length &&
                  object.results.every((value, i) => value === results[i]) &&
                  (object.seed === undefined || object.seed === answer.seed)
                : !Array.isArray(object.results) && object.error === answer.output;
            const said = Array.isArray(object.results) ? object.results.join(",") : object.error;
            const head = `${number} 行目：${same ? "一致" : "不一致"}　${object.kind ?? ""}「${shownText(object.text)}」　${said}`;
            if (same) {
                ++matched;
                rows.push(head);
            } else {
                ++mismatched;
                rows.push(`${head}　→ このテキストの本当の結果：${answer.output}${
                    results && object.seed !== undefined && object.seed !== answer.seed ? `（シード ${answer.seed}）` : ""}`);
            }
        });
        return { rows, matched, mismatched, skipped };
    }

    function showCheck(name, { rows, matched, mismatched, skipped }) {
        const fragment = document.createDocumentFragment();
        for (const row of rows) {
            const item = document.createElement("li");
            item.textContent = row;
            if (row.includes("：不一致") || row.includes("：ロールではない")) {
                item.className = "log-bad";
            }
            fragment.append(item);
        }
        checkList.replaceChildren(fragment);
        const summary = `${name}：一致 ${matched} 件、不一致 ${mismatched} 件、ロールではない行 ${skipped} 行。` +
            "この照合の結果は記録には加えていません。";
        checkSummary.textContent = summary;
        checkRegion.hidden = false;
        say(summary);
    }

    $("LogImport").addEventListener("change", (event) => {
        const input = event.target;
        const [file] = input.files;
        if (!file) {
            return;
        }
        file.text().then((contents) => {
            const task = () => {
                const started = performance.now();
                const outcome = check(contents.split(/\r?\n/u));
                performance.measure("textdice-check", { start: started, end: performance.now() });
                showCheck(file.name, outcome);
            };
            if (roll) {
                task();
            } else {
                pendingChecks.push(task);
            }
        }, () => say("ファイルを読めませんでした。")).finally(() => { input.value = ""; });
    });

    $("LogCheckClose").addEventListener("click", () => {
        checkRegion.hidden = true;
        checkList.replaceChildren();
        $("LogImport").focus();
    });

    load();
    if (!storage) {
        note(NotKept);
    }
    render(Page);
    region.hidden = false;
})();
