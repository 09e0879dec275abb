// Form1's layout and its buttons. The form is drawn as the window draws it
// wherever every control's content fits in its box at the current fonts and
// width, and reflowed into one column otherwise (the style has both). Each
// button is wired to the engine once it is ready: a click hands Text1's text
// and the button's place in the form table to the engine's session and
// carries out what it answers; the focus stays where it is.
"use strict";

(() => {
    const form = document.getElementById("Form1");
    const output = document.getElementById("Text2");

    // Whether something is cut: a control's content larger than its box, or
    // the form wider than the page.
    function overflows() {
        const page = document.documentElement.clientWidth;
        if (form.offsetWidth + 2 * form.offsetLeft > page) { // the body's margin on each side
            return true;
        }
        return Array.from(form.children).some((control) =>
            control.scrollWidth > control.clientWidth || control.scrollHeight > control.clientHeight);
    }

    // The output box as tall as its text where the form reflows, so that
    // every result shows; the table's height where it does not.
    function fitOutput() {
        output.style.height = "";
        if (form.classList.contains("reflow")) {
            const borders = output.offsetHeight - output.clientHeight;
            output.style.height = "0";
            output.style.height = `${output.scrollHeight + borders}px`;
        }
    }

    // Measured, not guessed: the faithful form is tried first, and kept if
    // nothing in it is cut. Both happen before the next paint.
    function layOut() {
        form.classList.remove("reflow");
        output.style.height = "";
        if (overflows()) {
            form.classList.add("reflow");
        }
        fitOutput();
    }

    layOut();
    window.addEventListener("resize", layOut); // a narrower window, or zoom
    document.fonts.ready.then(layOut);
    window.textdiceLayOut = layOut;
})();

TextdiceEngine().ready.then((engine) => {
    const page = engine._textdice_new(); // the page's one generator
    const form = document.getElementById("Form1");
    const input = document.getElementById("Text1");
    const output = document.getElementById("Text2");
    const announce = document.getElementById("Announce");
    const ended = document.getElementById("Ended");
    // What textdice_click answers, as bits.
    const OutputChanged = 1;
    const EndsProgram = 2;

    // n UTF-16 units of the engine's memory at a byte address.
    function text(address, length) {
        const from = address / 2;
        return String.fromCharCode(...engine.HEAPU16.subarray(from, from + length));
    }

    // A JavaScript string is UTF-16 already: its code units go over one by
    // one, a character above U+FFFF as two.
    function setInput(value) {
        const at = engine._textdice_input(page, value.length) / 2;
        const units = engine.HEAPU16;
        for (let i = 0; i < value.length; ++i) {
            units[at + i] = value.charCodeAt(i);
        }
    }

    // As far as a page can end the program: the tab closes where the browser
    // lets a script close it; otherwise nothing can be used any more, until a
    // reload starts the program again.
    function end(message) {
        window.close();
        for (const control of form.querySelectorAll("input, textarea, button")) {
            control.disabled = true;
        }
        if (message) {
            ended.textContent = message;
        }
        ended.hidden = false;
        announce.textContent = ended.textContent;
    }

    for (const button of form.querySelectorAll("button[data-control]")) {
        const control = Number(button.dataset.control);
        button.addEventListener("click", () => {
            setInput(input.value);
            const effect = engine._textdice_click(page, control);
            if (effect < 0) {
                end("実行時エラーのため、ポルメナは終了しました。ページを再読み込みすると、もう一度始まります。");
                return;
            }
            if (effect & OutputChanged) {
                output.value = text(engine._textdice_output(page), engine._textdice_output_length(page));
                // Said once the user is idle; a new text node is a new
                // announcement, even of the same words.
                announce.textContent = text(engine._textdice_announcement(page),
                                            engine._textdice_announcement_length(page));
                window.textdiceLayOut(); // a long line may not fit the table's box
            }
            if (effect & EndsProgram) {
                end();
            }
        });
    }
    // Text2 holds one line, as the window's box does: Enter adds none.
    output.addEventListener("keydown", (event) => {
        if (event.key === "Enter") {
            event.preventDefault();
        }
    });
    performance.mark("textdice-ready");
});
