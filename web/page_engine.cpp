// The roll engine as the web page calls it from JavaScript. The page makes one
// PageEngine at load, the program's one generator, and hands each text over as
// the UTF-16 code units that a JavaScript string already is: the page writes
// them into the buffer that textdice_input returns, nothing is transcoded.
// Plain C functions, exported by name at link time, so that the page needs no
// binding library.
#include "engine/roll_list.h"
#include "runtime/runtime_services.h"

#include <cstddef>
#include <exception>
#include <string>

namespace {

struct PageEngine {
    textdice::RuntimeRandom Random; // the page's one generator, from load to close
    std::u16string Input;           // the text of Text1 at the click
    std::u16string Output;          // what Text2 receives
};

} // namespace

extern "C" {

PageEngine *textdice_new() { return new PageEngine; }

// Room for the next request's text of length units; the page fills it.
char16_t *textdice_input(PageEngine *engine, std::size_t length) {
    engine->Input.assign(length, u'\0');
    return engine->Input.data();
}

// Rolls the input with the kind (a DiceKind's value) and returns the length of
// the output, or -1 where the runtime would have stopped the program with its
// error (no text reaches that: the engine's checks cannot fail).
int textdice_roll(PageEngine *engine, int kind) {
    if (kind < 0 || static_cast<std::size_t>(kind) >= textdice::DiceKinds.size()) {
        return -1;
    }
    try {
        engine->Output =
            textdice::RollRequest(engine->Input, static_cast<textdice::DiceKind>(kind), engine->Random);
    } catch (const std::exception &) {
        return -1;
    }
    return static_cast<int>(engine->Output.size());
}

// The output's units, textdice_roll's length of them.
const char16_t *textdice_output(const PageEngine *engine) { return engine->Output.data(); }

} // extern "C"
