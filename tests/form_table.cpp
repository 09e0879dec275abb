// Prints the form table for the test scripts, so that no script keeps a copy
// of a control's numbers: one control a line, geometry in pixels at 96 dpi
// (or at the dots per inch given as the one argument),
//   NAME KIND LEFT TOP WIDTH HEIGHT TAB_INDEX
// after a first line for the window itself:
//   Form1 window 0 0 CLIENT_WIDTH CLIENT_HEIGHT -1
#include "form/form1.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

std::string_view KindName(textdice::form::ControlKind kind) {
    switch (kind) {
    case textdice::form::ControlKind::Label:
        return "label";
    case textdice::form::ControlKind::TextBox:
        return "textbox";
    case textdice::form::ControlKind::CommandButton:
        return "button";
    }
    return "unknown";
}

} // namespace

int main(int argc, char **argv) {
    int dpi = textdice::form::StandardDpi;
    if (argc > 1) {
        const char *end = argv[1] + std::strlen(argv[1]);
        if (std::from_chars(argv[1], end, dpi).ptr != end || dpi <= 0) {
            std::fprintf(stderr, "usage: form_table [DPI]\n");
            return 2;
        }
    }
    const auto pixels = [dpi](int twips) { return textdice::form::PixelsFromTwips(twips, dpi); };
    std::printf("Form1 window 0 0 %d %d -1\n", pixels(textdice::form::Form1ClientWidth),
                pixels(textdice::form::Form1ClientHeight));
    for (const auto &control : textdice::form::Form1Controls) {
        const std::string_view kind = KindName(control.Kind);
        std::printf("%.*s %.*s %d %d %d %d %d\n", static_cast<int>(control.Name.size()), control.Name.data(),
                    static_cast<int>(kind.size()), kind.data(), pixels(control.Left), pixels(control.Top),
                    pixels(control.Width), pixels(control.Height), control.TabIndex);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
