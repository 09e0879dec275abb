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
    const checkMore = $("LogCheckMore");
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
    // and of the next. Every change reads them afresh, so that each tab of the
    // page adds its rolls to the one log, and the "storage" event shows each
    // tab the others' rolls.
    const Chunk = 100;
    const MetaKey = "textdice-log";
    const entryKey = (number) => `${MetaKey}:${number}`;
    const chunkKey = (number) => `${MetaKey}:c:${Math.floor(number / Chunk)}`;
    // Shown at first, and how many more each press of さらに表示 shows.
    const Page = 100;
    // The longest piece of a text that an entry shows; the log keeps it whole.
    const ShownUnits = 200;

    // Where storage is missing or refuses a write, the log is this page's
    // alone from then on: its entries, oldest first, numbered from memoryFirst.
    let memory = null;
    let memoryFirst = 0;
    // The list shows the entries numbered low to top - 1, newest first, and
    // stays as long (limit) until さらに表示 makes it longer.
    let low = 0;
    let top = 0;
    let limit = Page;
    let started = false;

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

    // localStorage, or null where the browser forbids it. It, and the storage
    // event, are asked for only in start(): once a page listens for that
    // event, Chromium reads the whole log before the page goes on.
    let storage = null;

    // Stored compactly, [text, kind, seed, output, time in ms, reason or 0],
    // a link rebuilt from its kind and text: what a browser reads at load
    // costs by the byte.
    const pack = (entry) => [entry.text, entry.kind, entry.seed, entry.output, Date.parse(entry.time),
        entry.link ? 0 : entry.reason];
    const unpack = ([text, kind, seed, output, time, reason]) => ({ text, kind, seed, output,
        time: new Date(time).toISOString(), link: reason ? null : `#${new URLSearchParams({ kind, text })}`,
        reason: reason || null });

    // The numbers of the oldest entry kept and of the next; a log that
    // cannot be read is started anew.
    function bounds() {
        if (memory) {
            return { first: memoryFirst, next: memoryFirst + memory.length };
        }
        try {
            const meta = JSON.parse(storage.getItem(MetaKey) ?? "null");
            if (Number.isSafeInteger(meta?.first) && Number.isSafeInteger(meta.next) && meta.first <= meta.next) {
                return meta;
            }
        } catch {
            // started anew
        }
        return { first: 0, next: 0 };
    }

    // The entries numbered from to to - 1 that can be read, oldest first,
    // each with its number.
    function read(from, to) {
        if (memory) {
            const start = Math.max(from, memoryFirst);
            return memory.slice(start - memoryFirst, Math.max(0, to - memoryFirst))
                .map((entry, i) => ({ ...entry, number: start + i }));
        }
        const found = [];
        for (let start = from - (from % Chunk); start < to; start += Chunk) {
            let chunk = null;
            try {
                chunk = JSON.parse(storage.getItem(chunkKey(start)) ?? "null");
            } catch {
                // its entries may still be apart
            }
            for (let number = Math.max(from, start); number < Math.min(to, start + Chunk); ++number) {
                try { // one that could not be written is missing
                    const packed = Array.isArray(chunk) ? chunk[number - start] : JSON.parse(storage.getItem(entryKey(number)) ?? "null");
                    if (Array.isArray(packed)) {
                        found.push({ ...unpack(packed), number });
                    }
                } catch {
                    // missing
                }
            }
        }
        return found;
    }

    // Removes what is kept of entries from to to, where storage allows.
    function forget(from, to) {
        for (let number = from; number < to; ++number) {
            storage.removeItem(entryKey(number));
            if ((number + 1) % Chunk === 0) {
                storage.removeItem(chunkKey(number));
            }
        }
    }

    // Adds an entry after the newest in storage (another tab's included):
    // the entry, its chunk when that is full, then the numbers. Anything
    // refused (a full or forbidden storage) leaves the log to this page.
    function add(entry) {
        if (!memory) {
            try {
                const { first, next } = bounds();
                const oldest = Math.max(first, next + 1 - Capacity);
                storage.setItem(entryKey(next), JSON.stringify(pack(entry)));
                if ((next + 1) % Chunk === 0) {
                    const start = next + 1 - Chunk;
                    const chunk = Array.from({ length: Chunk },
                        (_, i) => (start + i >= oldest && storage.getItem(entryKey(start + i))) || "null");
                    storage.setItem(chunkKey(start), `[${chunk.join(",")}]`);
                    for (let number = start; number <= next; ++number) {
                        storage.removeItem(entryKey(number));
                    }
                }
                storage.setItem(MetaKey, JSON.stringify({ first: oldest, next: next + 1 }));
                if (oldest > first) {
                    note(Dropped);
                    forget(first, oldest);
                }
                return;
            } catch {
                const { first, next } = bounds();
                memory = storage ? read(first, next) : [];
                memoryFirst = next - memory.length;
                note(NotKept);
            }
        }
        memory.push(entry);
        if (memory.length > Capacity) {
            memoryFirst += memory.length - Capacity;
            memory.splice(0, memory.length - Capacity);
            note(Dropped);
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

    // List items of entries, newest first, each knowing its entry's number.
    function items(entries) {
        const fragment = document.createDocumentFragment();
        for (const entry of entries.reverse()) {
            fragment.append(Object.assign(entryItem(entry), { number: entry.number }));
        }
        return fragment;
    }

    // The newest `limit` entries, newest first.
    function render() {
        const { first, next } = bounds();
        top = next;
        low = Math.max(first, next - limit);
        list.replaceChildren(items(read(low, top)));
        more.hidden = low <= first;
    }

    // Shows what was added (here or in another tab) and drops what went.
    function update() {
        const { first, next } = bounds();
        if (next < top || next - top > limit) {
            render();
            return;
        }
        const added = read(top, next);
        list.prepend(items(added));
        top = next;
        low = Math.max(low, first, next - limit);
        while (list.lastElementChild && !(list.lastElementChild.number >= low)) {
            list.lastElementChild.remove();
        }
        more.hidden = low <= first;
    }

    more.addEventListener("click", () => {
        const { first } = bounds();
        const from = Math.max(first, low - Page * 5);
        list.append(items(read(from, low)));
        low = from;
        limit = top - low;
        more.hidden = low <= first;
    });

    document.addEventListener("textdice-roll", (event) => {
        const { text, kind, seed, output, link, reason } = event.detail;
        start();
        add({ text, kind, seed, output, time: new Date().toISOString(), link, reason });
        update();
    });

    // Another tab's roll, or its clearing.
    const changed = (event) => {
        if (!memory && (event.key === MetaKey || event.key === null)) {
            update();
        }
    };
    // WebKit tells no storage event to a page loaded straight over another
    // of the same file: such a tab catches up when it is turned to.
    window.addEventListener("focus", () => {
        if (started && !memory) {
            update();
        }
    });

    // Everything kept, oldest first.
    function all() {
        const { first, next } = bounds();
        return read(first, next);
    }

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
        const entries = all();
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
        const entries = all();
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
            const { next } = bounds();
            storage.setItem(MetaKey, JSON.stringify({ first: next, next }));
        } catch {
            // nothing kept to remove
        }
        if (memory) {
            memoryFirst += memory.length;
            memory = [];
        }
        limit = Page;
        render();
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
        const bad = [];
        const good = [];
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
                bad.push(`${number} 行目：ロールではないため飛ばしました（${why}）`);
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
                good.push(head);
            } else {
                ++mismatched;
                bad.push(`${head}　→ このテキストの本当の結果：${answer.output}${
                    results && object.seed !== undefined && object.seed !== answer.seed ? `（シード ${answer.seed}）` : ""}`);
            }
        });
        return { bad, good, mismatched, skipped };
    }

    // The check's rows, those that did not match first, shown CheckPage at a
    // time: a browser lays out a list of 10,000 for seconds on a phone.
    const CheckPage = 200;
    let checkRows = [];
    let checkBad = 0;
    function showCheckRows() {
        const fragment = document.createDocumentFragment();
        const from = checkList.childElementCount;
        checkRows.slice(from, from + CheckPage).forEach((row, i) => {
            fragment.append(Object.assign(document.createElement("li"), { textContent: row,
                className: from + i < checkBad ? "log-bad" : "" }));
        });
        checkList.append(fragment);
        const left = checkRows.length - checkList.childElementCount;
        checkMore.hidden = left === 0;
        checkMore.textContent = `照合結果をさらに表示（残り ${left.toLocaleString("ja-JP")} 行）`;
    }
    checkMore.addEventListener("click", showCheckRows);

    function showCheck(name, { bad, good, mismatched, skipped }) {
        checkRows = bad.concat(good);
        checkBad = bad.length;
        checkList.replaceChildren();
        showCheckRows();
        const summary = `${name}：一致 ${good.length} 件、不一致 ${mismatched} 件、ロールではない行 ${skipped} 行。` +
            (bad.length > 0 && good.length > 0 ? "一致しなかった行を先に示します。" : "") +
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
                const begun = performance.now();
                const outcome = check(contents.split(/\r?\n/u));
                performance.measure("textdice-check", { start: begun, end: performance.now() });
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
        checkRows = [];
        checkList.replaceChildren();
        $("LogImport").focus();
    });

    // The log is read once the form can roll, so that a long one never
    // holds up the first roll; "textdice-log" marks it shown. Where the
    // engine never comes, it is read once the page has loaded.
    function start() {
        if (!started) {
            started = true;
            try {
                storage = window.localStorage;
            } catch {
                // forbidden
            }
            if (!storage) {
                memory = [];
                note(NotKept);
            }
            window.addEventListener("storage", changed);
            render();
            list.removeAttribute("aria-busy");
            performance.mark("textdice-log");
        }
    }
    document.addEventListener("textdice-ready", () => setTimeout(start));
    window.addEventListener("load", () => setTimeout(start));
    region.hidden = false;
})();
