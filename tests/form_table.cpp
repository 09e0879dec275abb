// Prints the form table for the test scripts, so that no script keeps a copy
// of a control's numbers: one control a line, geometry in pixels at 96 dpi
// (or at the dots per inch given as the one argument),
//   NAME KIND LEFT TOP WIDTH HEIGHT TAB_INDEX CLICK
// where CLICK is what a click does: the kind of roll (1D6, 2D6, 1D10), "end",
// or "-" for a control that is not a button; after a first line for the
// window itself:
//   Form1 window 0 0 CLIENT_WIDTH CLIENT_HEIGHT -1 -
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

std::string_view ClickName(const textdice::form::Control &control) {
    switch (control.OnClick) {
    case textdice::form::ClickAction::Roll:
        return textdice::InfoOf(control.Roll).Caption;
    case textdice::form::ClickAction::End:
        return "end";
    case textdice::form::ClickAction::None:
        break;
    }
    return "-";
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
    const textdice::form::PixelRect client = textdice::form::ClientRect(dpi);
    std::printf("Form1 window 0 0 %d %d -1 -\n", client.Width, client.Height);
    for (const auto &control : textdice::form::Form1Controls) {
        const std::string_view kind = KindName(control.Kind);
        const std::string_view click = ClickName(control);
        const textdice::form::PixelRect rect = textdice::form::PixelRectOf(control, dpi);
        std::printf("%.*s %.*s %d %d %d %d %d %.*s\n", static_cast<int>(control.Name.size()),
                    control.Name.data(), static_cast<int>(kind.size()), kind.data(), rect.Left, rect.Top,
                    rect.Width, rect.Height, control.TabIndex, static_cast<int>(click.size()), click.data());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
