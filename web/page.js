// Form1's buttons, wired to the roll engine once it is ready. The markup says
// what each button does (data-action, and data-kind for a roll); Text1 is read
// and Text2 replaced whole, and the focus stays where it is.
"use strict";

TextdiceEngine().ready.then((engine) => {
    const page = engine._textdice_new(); // the page's one generator
    const form = document.getElementById("Form1");
    const input = document.getElementById("Text1");
    const output = document.getElementById("Text2");
    const announce = document.getElementById("Announce");
    const ended = document.getElementById("Ended");

    // The engine's line for the text and kind, or null where the runtime
    // would have stopped the program. A JavaScript string is UTF-16 already:
    // its code units go over one by one, a character above U+FFFF as two.
    function rollRequest(text, kind) {
        const at = engine._textdice_input(page, text.length) / 2;
        const units = engine.HEAPU16;
        for (let i = 0; i < text.length; ++i) {
            units[at + i] = text.charCodeAt(i);
        }
        const length = engine._textdice_roll(page, kind);
        if (length < 0) {
            return null;
        }
        const from = engine._textdice_output(page) / 2;
        return String.fromCharCode(...engine.HEAPU16.subarray(from, from + length));
    }

    // As far as a page can end the program: the tab closes where the browser
    // lets a script close it; otherwise nothing can be used any more, until a
    // reload starts the program again.
    function end(message) {
        window.close();
        for (const control of form.querySelectorAll("input, button")) {
            control.disabled = true;
        }
        if (message) {
            ended.textContent = message;
        }
        ended.hidden = false;
        announce.textContent = ended.textContent;
    }

    for (const button of form.querySelectorAll("button[data-action=end]")) {
        button.addEventListener("click", () => end());
    }
    for (const button of form.querySelectorAll("button[data-action=roll]")) {
        const kind = Number(button.dataset.kind);
        button.addEventListener("click", () => {
            const line = rollRequest(input.value, kind);
            if (line === null) {
                end("実行時エラーのため、ポルメナは終了しました。ページを再読み込みすると、もう一度始まります。");
                return;
            }
            output.value = line;
            // Said once the user is idle; a new text node is a new announcement,
            // even of the same line.
            announce.textContent = line;
        });
    }
    performance.mark("textdice-ready");
});
