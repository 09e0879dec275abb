// Form1's layout, its buttons and the page's roll links. The form is drawn as
// the window draws it wherever every control's content fits in its box at the
// current fonts and width (scaled up where the pointer is a finger), and
// reflowed into one column otherwise (the style has all three). Each button
// hands Text1's text and its place in the form table to the engine's
// session and carries out what it answers; a click before the engine is ready
// is answered once it is. The address carries the roll shown, as a link that
// opens the same roll anywhere; the focus stays where it is.
"use strict";

(() => {
    // The form and its boxes by their roles, which the page's generator
    // writes from the form table.
    const byRole = (role) => document.querySelector(`[data-role=${role}]`);
    const form = byRole("form");
    const input = byRole("input");
    const output = byRole("output");
    const announce = document.getElementById("Announce");
    const ended = document.getElementById("Ended");
    const endedText = document.getElementById("EndedText");
    const restart = document.getElementById("Restart");
    const printout = document.getElementById("Printout");
    const buttons = Array.from(form.querySelectorAll("button[data-control]"));
    const controls = Array.from(form.querySelectorAll("input, textarea, button"));
    // The widest answer of each kind and the message, one a line.
    const longest = output.dataset.longest.split("\n");
    // How many of a text's first units decide its seed: the engine needs no more.
    const seedUnits = Number(input.dataset.seedUnits);
    const coarse = matchMedia("(pointer: coarse)");

    // Layout

    const cut = (control) => control.scrollWidth > control.clientWidth || control.scrollHeight > control.clientHeight;

    // Calls measure with each of the longest answers in Text2 and gives back
    // whether any call answered true; Text2's text, selection and scroll are
    // as before. Measured and restored before the next paint.
    function withLongest(measure) {
        const { value, selectionStart, selectionEnd, selectionDirection, scrollLeft, scrollTop } = output;
        let any = false;
        for (const line of longest) {
            output.value = line;
            any = measure() || any;
        }
        output.value = value;
        if (document.activeElement === output) { // a selection elsewhere is not the user's
            output.setSelectionRange(selectionStart, selectionEnd, selectionDirection);
        }
        Object.assign(output, { scrollLeft, scrollTop });
        return any;
    }

    // Whether something would be cut with any answer: a control's content
    // larger than its box, or the form wider than the page. Text1 scrolls
    // its text as any input box does: only its height counts.
    function overflows() {
        const frame = form.getBoundingClientRect();
        if (frame.left + frame.right > document.documentElement.clientWidth) { // a margin on each side
            return true;
        }
        if (controls.some((control) => control !== input && control !== output && cut(control)) ||
            Array.from(form.children).some((control) => control.tagName === "DIV" && cut(control)) ||
            input.scrollHeight > input.clientHeight) {
            return true;
        }
        return withLongest(() => cut(output));
    }

    // The output box, where the form reflows, as tall as the tallest answer
    // or its own text, so that every result shows and a click moves nothing;
    // the table's height where it does not.
    function fitOutput() {
        output.style.height = "";
        if (form.classList.contains("reflow")) {
            const borders = output.offsetHeight - output.clientHeight;
            output.style.height = "0";
            let tallest = output.scrollHeight;
            withLongest(() => { tallest = Math.max(tallest, output.scrollHeight); return false; });
            output.style.height = `${tallest + borders}px`;
        }
    }

    // Measured, not guessed: the faithful form is tried first (scaled for a
    // finger), and kept if nothing in it would be cut.
    function layOut() {
        form.classList.remove("reflow");
        form.classList.toggle("scaled", coarse.matches);
        output.style.height = "";
        if (overflows()) {
            form.classList.remove("scaled");
            form.classList.add("reflow");
        }
        fitOutput();
    }

    layOut();
    window.addEventListener("resize", layOut); // a narrower window, or zoom
    coarse.addEventListener("change", layOut);
    document.fonts.ready.then(layOut);

    // Roll links: "#kind=<caption>&text=…", as URLSearchParams writes it.

    const kinds = new Map(buttons.filter((button) => button.dataset.kind)
        .map((button) => [button.dataset.kind, button]));

    const linkOf = (kind, text) => `#${new URLSearchParams({ kind, text })}`;

    // The button and text that a fragment names, or nothing: exactly one kind
    // (in any case) and one text, percent-encoded whole and in UTF-8.
    function rollOf(fragment) {
        try {
            decodeURIComponent(fragment); // throws at a broken escape or at bytes that are not UTF-8
        } catch {
            return null;
        }
        const parameters = new URLSearchParams(fragment);
        if (Array.from(parameters.keys()).length !== 2 || !parameters.has("kind") || !parameters.has("text")) {
            return null;
        }
        const button = kinds.get(parameters.get("kind").toUpperCase());
        return button ? { button, text: parameters.get("text") } : null;
    }

    // The longest text that a link carries, in UTF-16 units: at most 9,000
    // characters of address, which chats and browsers take whole, and cheap
    // to write on every click (an address of a megabyte takes seconds).
    const LinkedUnits = 1000;
    // A lone surrogate: URLSearchParams would write U+FFFD in its place, a
    // link to another roll. (With "u", a pair is one character, outside the range.)
    const LoneSurrogate = /[\uD800-\uDFFF]/u;
    const pageAddress = () => location.pathname + location.search;

    // Why a roll can have no link, as the page says it; null where it can.
    function noLinkReason(text) {
        if (text.length > LinkedUnits) {
            return "テキストが 1,000 文字を超えるため、この結果のリンクは作れません。アドレスはこのページのものです。";
        }
        if (LoneSurrogate.test(text)) {
            return "テキストに壊れた文字（対のないサロゲート）があるため、この結果のリンクは作れません。アドレスはこのページのものです。";
        }
        return null;
    }

    // The roll shown: its text, kind, answer, link (null where none can be
    // made) and why not. The address always names it, or the page itself
    // when nothing is shown, with no history entry for each.
    let lastRoll = null;
    const shownAddress = () => lastRoll?.link ?? pageAddress();
    // A browser may refuse addresses written too often (Firefox: 200 in 10
    // seconds); the roll stands, and the next one writes it again.
    function showAddress() {
        try {
            history.replaceState(history.state, "", shownAddress());
        } catch {
            // the address lags behind until the next roll
        }
    }
    // Each reason is said once in the live region, after the answer.
    const said = new Set();

    // Each roll is also told to the page's log ("textdice-roll"), with its seed.
    function recordRoll(kind, text, answer, seed) {
        const reason = noLinkReason(text);
        lastRoll = { text, kind, seed, output: answer, link: reason ? null : linkOf(kind, text), reason };
        showAddress();
        if (reason && !said.has(reason)) {
            said.add(reason);
            announce.textContent = `${announce.textContent} ${reason}`;
        }
        document.dispatchEvent(new CustomEvent("textdice-roll", { detail: lastRoll }));
    }

    // On paper: the title, then the text and the kind with its answer (or
    // what the boxes hold, before any roll).
    window.addEventListener("beforeprint", () => {
        const lines = lastRoll ? [lastRoll.text, `${lastRoll.kind}:${lastRoll.output}`] : [input.value, output.value];
        printout.replaceChildren(...lines.map((line) => Object.assign(document.createElement("p"), { textContent: line })));
    });

    // Brings the answer into sight: on a phone the on-screen keyboard may
    // cover it.
    function showAnswer() {
        const box = output.getBoundingClientRect();
        const view = window.visualViewport ?? { offsetTop: 0, height: window.innerHeight };
        if (box.top < view.offsetTop || box.bottom > view.offsetTop + view.height) {
            output.scrollIntoView({ block: "nearest" });
        }
    }

    // The engine

    let engine = null;
    let page = 0; // the program's one generator
    const waiting = []; // clicks before the engine was ready, in order

    // What textdice_click answers, as bits: the engine's own, from the page.
    const OutputChanged = Number(form.dataset.outputChanged);
    const EndsProgram = Number(form.dataset.endsProgram);

    // n UTF-16 units of the engine's memory at a byte address.
    function text(address, length) {
        const from = address / 2;
        return String.fromCharCode(...engine.HEAPU16.subarray(from, from + length));
    }

    // A JavaScript string is UTF-16 already: its code units go over one by
    // one, a character above U+FFFF as two. A long text gives only the units
    // that decide its seed, which still make it long enough.
    function setInput(value, session = page) {
        const units = value.length < seedUnits ? value : value.slice(0, seedUnits);
        const at = engine._textdice_input(session, units.length) / 2;
        for (let i = 0; i < units.length; ++i) {
            engine.HEAPU16[at + i] = units.charCodeAt(i);
        }
    }

    // A session's input's seed, null for a text too short to roll.
    const NoSeed = Number(form.dataset.noSeed);
    function seedOf(session) {
        const seed = engine._textdice_seed(session);
        return seed === NoSeed ? null : seed;
    }

    // For the log's check: what a text gives for a kind, {seed, output}, from
    // a session of its own (the form's is left alone).
    function checker() {
        const session = engine._textdice_new();
        const controlOf = new Map(Array.from(kinds, ([kind, button]) => [kind, Number(button.dataset.control)]));
        return (kind, value) => {
            setInput(value, session);
            const seed = seedOf(session);
            engine._textdice_click(session, controlOf.get(kind));
            return { seed, output: text(engine._textdice_output(session), engine._textdice_output_length(session)) };
        };
    }

    function disable(disabled) {
        for (const control of controls) {
            control.disabled = disabled;
        }
    }

    // As far as a page ends the program: nothing can be used any more until
    // the note's button starts it again. The tab stays, and so does the way
    // back to it.
    function end(message) {
        disable(true);
        endedText.textContent = message ?? endedText.dataset.ended;
        ended.hidden = false;
        announce.textContent = endedText.textContent;
        restart.focus();
    }
    endedText.dataset.ended = endedText.textContent;

    // The program as it starts: empty boxes, the focus on the first button,
    // nothing rolled.
    function startAgain() {
        ended.hidden = true;
        disable(false);
        input.value = "";
        output.value = "";
        announce.textContent = "";
        lastRoll = null;
        showAddress();
        form.querySelector("[autofocus]").focus();
        layOut();
    }
    restart.addEventListener("click", startAgain);

    // A click on a button with Text1's text at that moment.
    function click(button, value) {
        setInput(value);
        const effect = engine._textdice_click(page, Number(button.dataset.control));
        if (effect < 0) {
            end("実行時エラーのため、ポルメナは終了しました。");
            return;
        }
        if (effect & OutputChanged) {
            output.value = text(engine._textdice_output(page), engine._textdice_output_length(page));
            // Said once the user is idle; a new text node is a new
            // announcement, even of the same words.
            announce.textContent = text(engine._textdice_announcement(page),
                                        engine._textdice_announcement_length(page));
            if (button.dataset.kind) {
                recordRoll(button.dataset.kind, value, output.value, seedOf(page));
            }
            showAnswer();
        }
        if (effect & EndsProgram) {
            end();
        }
    }

    function whenReady(task) {
        if (engine) {
            task();
        } else {
            waiting.push(task);
        }
    }

    for (const button of buttons) {
        button.addEventListener("click", () => {
            const value = input.value;
            whenReady(() => click(button, value));
        });
    }
    // A held key repeats; the window rolls once for each press.
    form.addEventListener("keydown", (event) => {
        if (event.repeat && event.key === "Enter" && event.target.tagName === "BUTTON") {
            event.preventDefault();
        }
    });
    // Text1 is one line, as in the windows: a pasted text's line breaks are
    // left out. Browsers differ (Firefox turns them into blanks), so the page
    // inserts the text itself, where undo can take it back.
    input.addEventListener("paste", (event) => {
        const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
        if (!/[\r\n]/u.test(text)) {
            return;
        }
        event.preventDefault();
        const line = text.replace(/[\r\n]/gu, "");
        if (!document.execCommand("insertText", false, line)) {
            input.setRangeText(line, input.selectionStart, input.selectionEnd, "end");
            input.dispatchEvent(new Event("input", { bubbles: true }));
        }
    });
    // Text2 holds one line, as the window's box does: Enter adds none.
    output.addEventListener("keydown", (event) => {
        if (event.key === "Enter") {
            event.preventDefault();
        }
    });

    // A link opened, at load or in the open page: its text in Text1 and the
    // answer of its kind as that button's click gives it; on an ended page,
    // the program starts again first. Any other fragment is taken back to the
    // address of what the boxes show.
    function openLink() {
        const roll = rollOf(location.hash.slice(1));
        if (!roll) {
            showAddress();
            return;
        }
        if (!ended.hidden) {
            startAgain();
        }
        input.value = roll.text;
        const value = input.value; // as the box holds it: one line
        whenReady(() => click(roll.button, value));
    }
    window.addEventListener("hashchange", openLink);
    openLink();

    // Text2's colours: the windows' rule, in the engine, applied to what this
    // browser draws. The table's silver where the input box's text reads on
    // it and it stands apart from that box and from the form's face (which
    // some browsers paint silver too); else a shade of it. Until the engine
    // is ready, and without it, the style's colours.

    // A computed colour as 0xRRGGBB, or null where it lets what is behind it
    // show.
    function packed(colour) {
        const parts = /^rgba?\(([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:\s*[,/]\s*([\d.]+)(%?))?\)$/u.exec(colour);
        if (!parts || (parts[4] !== undefined && Number(parts[4]) < (parts[5] ? 100 : 1))) {
            return null;
        }
        return parts.slice(1, 4).reduce((sum, channel) => sum * 256 + Math.round(Number(channel)), 0);
    }

    // The background drawn under an element: its own, else its nearest
    // ancestor's.
    function backgroundOf(element) {
        for (let at = element; at; at = at.parentElement) {
            const colour = packed(getComputedStyle(at).backgroundColor);
            if (colour !== null) {
                return colour;
            }
        }
        return null;
    }

    const moreContrast = matchMedia("(prefers-contrast: more)");
    const hex = (colour) => `#${colour.toString(16).padStart(6, "0")}`;

    function colourOutput() {
        const text = packed(getComputedStyle(input).color);
        const boxes = backgroundOf(input);
        const face = backgroundOf(form);
        if (text === null || boxes === null || face === null) {
            output.style.removeProperty("background-color");
            output.style.removeProperty("color");
            return;
        }
        const high = moreContrast.matches ? 1 : 0;
        output.style.backgroundColor = hex(engine._textdice_output_background(text, boxes, face, high) >>> 0);
        output.style.color = hex(engine._textdice_output_text(text, boxes, face, high) >>> 0);
    }
    for (const query of [moreContrast, matchMedia("(prefers-color-scheme: dark)"), matchMedia("(forced-colors: active)")]) {
        query.addEventListener("change", () => whenReady(colourOutput));
    }

    // The engine is compiled as the page loads; without WebAssembly the page
    // says why nothing works.
    new Promise((resolve) => { resolve(TextdiceEngine().ready); }).then((module) => {
        engine = module;
        page = engine._textdice_new();
        colourOutput();
        document.dispatchEvent(new CustomEvent("textdice-ready", { detail: { roll: checker() } }));
        for (const task of waiting.splice(0)) {
            task();
        }
        performance.mark("textdice-ready");
    }, () => {
        waiting.length = 0;
        disable(true);
        document.getElementById("NoEngine").hidden = false;
    });
})();
