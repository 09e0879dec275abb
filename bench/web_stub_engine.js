// The web page's engine left out, for bench/web_startup.sh: a stand-in with
// the engine's entry points, ready at once, that does nothing on a click.
var TextdiceEngine = () => {
    const engine = {
        HEAPU16: new Uint16Array(1),
        _textdice_new: () => 0,
        _textdice_input: () => 0,
        _textdice_click: () => 0,
        _textdice_output: () => 0,
        _textdice_output_length: () => 0,
        _textdice_announcement: () => 0,
        _textdice_announcement_length: () => 0,
        _textdice_output_background: () => 0xc0c0c0, // the table's silver
        _textdice_output_text: () => 0,
        _textdice_seed: () => 1000,
    };
    engine.ready = Promise.resolve(engine);
    return engine;
};
