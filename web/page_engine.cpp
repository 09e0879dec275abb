// The window's clicks as the web page calls them from JavaScript. The page
// makes one PageEngine at load, whose session holds the program's one
// generator, and hands Text1's text over as the UTF-16 code units that a
// JavaScript string already is: the page writes them into the buffer that
// textdice_input returns, nothing is transcoded. A click goes to the session
// by the table's index; the page only carries out the answer. Plain C
// functions, exported by name at link time, so that the page needs no binding
// library.
#include "engine/text_seed.h"
#include "form/form1.h"
#include "form/readable_colours.h"
#include "form/session.h"
#include "page_interface.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace {

namespace form = textdice::form;
using textdice::web::EndsProgram;
using textdice::web::NoSeed;
using textdice::web::OutputChanged;

struct PageEngine {
    form::Session Session;       // from load to close
    std::u16string Input;        // the text of Text1 at the click
    std::u16string Output;       // what Text2 receives
    std::u16string Announcement; // what the live region says
};

form::Rgb FromPacked(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour >> 16U), static_cast<std::uint8_t>(colour >> 8U),
            static_cast<std::uint8_t>(colour)};
}

std::uint32_t Packed(form::Rgb colour) {
    return (std::uint32_t{colour.Red} << 16U) | (std::uint32_t{colour.Green} << 8U) | colour.Blue;
}

form::BoxColours OutputColours(std::uint32_t text, std::uint32_t boxes, std::uint32_t face,
                               int highContrast) {
    return form::ReadableBox(*form::ControlNamed(form::OutputBoxName).Background,
                             {.Text = FromPacked(text),
                              .Boxes = FromPacked(boxes),
                              .Face = FromPacked(face),
                              .HighContrast = highContrast != 0});
}

} // namespace

extern "C" {

// Text2's background and text colour, as 0xRRGGBB, where the browser draws
// text in `text` on the input box's `boxes`, on the form's `face`, and
// highContrast if the user asks for more contrast: the windows' rule
// (form/readable_colours.h), from the table's colour.
std::uint32_t textdice_output_background(std::uint32_t text, std::uint32_t boxes, std::uint32_t face,
                                         int highContrast) {
    return Packed(OutputColours(text, boxes, face, highContrast).Background);
}
std::uint32_t textdice_output_text(std::uint32_t text, std::uint32_t boxes, std::uint32_t face,
                                   int highContrast) {
    return Packed(OutputColours(text, boxes, face, highContrast).Text);
}

PageEngine *textdice_new() { return new PageEngine; }

// Room for the next click's text of length units; the page fills it.
char16_t *textdice_input(PageEngine *engine, std::size_t length) {
    engine->Input.assign(length, u'\0');
    return engine->Input.data();
}

// Clicks the control at index in the form table (the page's data-control)
// with the input as Text1's text. Returns OutputChanged when Text2 takes
// textdice_output's text, EndsProgram when the program ends, or -1 where the
// runtime would have stopped the program with its error (no text reaches
// that: the engine's checks cannot fail) or the index names no control.
int textdice_click(PageEngine *engine, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= form::Form1Controls.size()) {
        return -1;
    }
    try {
        form::ClickAnswer answer = engine->Session.Click(static_cast<std::size_t>(index), engine->Input);
        int result = answer.EndsProgram ? EndsProgram : 0;
        if (answer.Output) {
            engine->Output = std::move(*answer.Output);
            engine->Announcement = std::move(answer.Announcement);
            result |= OutputChanged;
        }
        return result;
    } catch (const std::exception &) {
        return -1;
    }
}

// The output's and the announcement's units and lengths, after a click that
// changed the output.
const char16_t *textdice_output(const PageEngine *engine) { return engine->Output.data(); }
std::size_t textdice_output_length(const PageEngine *engine) { return engine->Output.size(); }
const char16_t *textdice_announcement(const PageEngine *engine) { return engine->Announcement.data(); }
std::size_t textdice_announcement_length(const PageEngine *engine) { return engine->Announcement.size(); }

// The seed of the input, as the roller's JSON gives it, or NoSeed for a
// text too short to roll.
int textdice_seed(const PageEngine *engine) {
    const auto seed = textdice::SeedFromText(engine->Input);
    return seed ? *seed : NoSeed;
}

} // extern "C"
