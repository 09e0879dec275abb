// textdice_page: writes the web page, textdice.html, at build time. The form's
// markup and style come from the form table, so the page draws the same window
// as the desktop programs from the same numbers; the page's template, its
// script and the compiled engine are read from files and inlined, so that the
// page is one self-contained file.
// Usage: textdice_page TEMPLATE PAGE_SCRIPT ENGINE_SCRIPT VERSION OUTPUT
#include "form/form1.h"

#include <utf8.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

namespace form = textdice::form;

std::string Utf8(std::u16string_view text) {
    std::string out;
    utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

// Text as HTML character data or a quoted attribute value.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Escaped(std::u16string_view text) { return Escaped(Utf8(text)); }

// A length of the form in CSS pixels, as a multiple of --u: one pixel on a
// screen wide enough for the form, less on a narrower one, so that the whole
// form scales in proportion.
std::string Scaled(int pixels) { return "calc(" + std::to_string(pixels) + " * var(--u))"; }

std::string ScaledTwips(int twips) { return Scaled(form::PixelsFromTwips(twips)); }

// The page's margin on each side, in CSS pixels.
constexpr int PageMargin = 8;

std::string FontFamilies() {
    std::string families;
    for (const std::u16string_view family : form::Form1FontCandidates) {
        families += "\"" + Utf8(family) + "\", ";
    }
    // Then whatever Japanese gothic the browser has: the page's language is Japanese.
    return families + "sans-serif";
}

std::string Style() {
    const int formWidth = form::PixelsFromTwips(form::Form1ClientWidth);
    std::ostringstream css;
    css << ":root { --u: min(1px, calc((100vw - " << 2 * PageMargin << "px) / " << formWidth << ")); }\n"
        << "body { margin: " << PageMargin << "px; font-family: " << FontFamilies()
        << "; font-size: " << Scaled(form::FontPixelSize()) << "; font-weight: " << form::Form1Font.Weight
        << "; }\n"
        << "#Form1 { width: " << ScaledTwips(form::Form1ClientWidth)
        << "; height: " << ScaledTwips(form::Form1ClientHeight) << "; }\n";
    for (const form::Control &control : form::Form1Controls) {
        css << '#' << control.Name << " { left: " << ScaledTwips(control.Left)
            << "; top: " << ScaledTwips(control.Top) << "; width: " << ScaledTwips(control.Width)
            << "; height: " << ScaledTwips(control.Height) << ";";
        if (control.Centered) {
            css << " text-align: center;";
        }
        if (const auto background = control.Background) {
            css << " background: rgb(" << int{background->Red} << ' ' << int{background->Green} << ' '
                << int{background->Blue} << ");";
        }
        css << " }\n";
    }
    return css.str();
}

// name="value", after a blank.
std::string Attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + Escaped(value) + '"';
}

// The controls top to bottom, as the table lists them, so that a screen reader
// reads them in the window's order; tabindex gives the keyboard the table's
// tab order, and the first in it has the focus at load.
std::string Markup() {
    const form::Control *first = &form::FirstFocus();
    std::ostringstream html;
    html << "<main id=\"Form1\">\n";
    for (const form::Control &control : form::Form1Controls) {
        const std::string caption = Escaped(control.Caption);
        std::string attributes = Attribute("id", control.Name);
        if (control.Kind != form::ControlKind::Label) {
            attributes += Attribute("tabindex", std::to_string(control.TabIndex + 1)); // 0 would mean "last"
        }
        if (!control.AccessibleName.empty()) {
            attributes += Attribute("aria-label", Utf8(control.AccessibleName));
        }
        if (!control.DescribedBy.empty()) {
            attributes += Attribute("aria-describedby", control.DescribedBy);
        }
        if (&control == first) {
            attributes += " autofocus";
        }
        switch (control.Kind) {
        case form::ControlKind::Label:
            html << "<div" << attributes << ">" << caption << "</div>\n";
            break;
        case form::ControlKind::TextBox:
            // A phone must not change what the user typed: no capitals, no corrections.
            html << "<input" << attributes << Attribute("type", "text")
                 << Attribute("value", Utf8(control.Caption)) << Attribute("autocomplete", "off")
                 << Attribute("autocapitalize", "off") << Attribute("spellcheck", "false") << ">\n";
            break;
        case form::ControlKind::CommandButton:
            html << "<button" << attributes << Attribute("type", "button");
            if (control.OnClick == form::ClickAction::Roll) {
                html << Attribute("data-action", "roll")
                     << Attribute("data-kind", std::to_string(static_cast<int>(control.Roll)));
            } else if (control.OnClick == form::ClickAction::End) {
                html << Attribute("data-action", "end");
            }
            html << ">" << caption << "</button>\n";
            break;
        }
    }
    html << "</main>";
    return html.str();
}

std::string ReadFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// A script's text as the contents of a <script> element, which ends at the
// first "</script" whatever surrounds it.
std::string InlineScript(const char *path) {
    std::string script = ReadFile(path);
    if (script.find("</script") != std::string::npos) {
        throw std::runtime_error(std::string(path) + " contains </script");
    }
    return script;
}

void Replace(std::string &page, std::string_view placeholder, const std::string &text) {
    const std::size_t at = page.find(placeholder);
    if (at == std::string::npos) {
        throw std::runtime_error("the template lacks " + std::string(placeholder));
    }
    page.replace(at, placeholder.size(), text);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 6) {
        std::cerr << "usage: textdice_page TEMPLATE PAGE_SCRIPT ENGINE_SCRIPT VERSION OUTPUT\n";
        return 2;
    }
    try {
        std::string page = ReadFile(argv[1]);
        // Generated text first, inlined files last: nothing in them is taken for a placeholder.
        Replace(page, "@VERSION@", Escaped(std::string_view(argv[4])));
        Replace(page, "@TITLE@", Escaped(form::Form1Caption));
        Replace(page, "@STYLE@", Style());
        Replace(page, "@FORM@", Markup());
        Replace(page, "@SCRIPT@", InlineScript(argv[2]));
        Replace(page, "@ENGINE@", InlineScript(argv[3]));
        std::ofstream out(argv[5], std::ios::binary);
        out << page;
        if (!out.flush()) {
            throw std::runtime_error(std::string("cannot write ") + argv[5]);
        }
    } catch (const std::exception &error) {
        std::cerr << "textdice_page: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
