// The web page's engine left out, for bench/web_startup.sh: a stand-in with
// the engine's entry points, ready at once, that rolls nothing.
var TextdiceEngine = () => {
    const engine = {
        HEAPU16: new Uint16Array(1),
        _textdice_new: () => 0,
        _textdice_input: () => 0,
        _textdice_roll: () => 0,
        _textdice_output: () => 0,
    };
    engine.ready = Promise.resolve(engine);
    return engine;
};
