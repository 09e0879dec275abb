// textdice_html_generator: writes the web page, textdice.html, at build time.
// The form's markup and style come from the form table, so the page draws the
// same window as the desktop programs from the same numbers; the page's
// template, its script, the compiled engine and the icons (as data: URLs) are
// read from files and inlined, so that the page is one self-contained file.
// Given a SITE folder, the hosted edition's script and its service worker's
// template, it also writes the edition for hosting there: the same page as
// index.html, which may load its manifest and service worker from its
// folder, the manifest and the service worker, the last two naming the
// release by a hash of what it serves.
// Usage: textdice_html_generator TEMPLATE PAGE_SCRIPT ENGINE_SCRIPT ICON_PNG
//        TOUCH_ICON_PNG VERSION OUTPUT [SITE_SCRIPT WORKER_TEMPLATE SITE]
#include "engine/roll_list.h"
#include "engine/text_seed.h"
#include "form/form1.h"
#include "form/readable_colours.h"
#include "page_interface.h"
#include "tools/files.h"

#include <utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace {

namespace form = textdice::form;
using textdice::tools::ReadFile;
using textdice::tools::WriteFile;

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

// The page's margin on each side, in CSS pixels.
constexpr int PageMargin = 8;

// The text's size where the browser's default is the usual 16 px: the form's
// font; a larger default (a reader's setting) makes it larger in proportion.
constexpr int BrowserDefaultFontSize = 16;

// The smallest text and tap target of the reflowed form, in CSS pixels: phone
// browsers zoom into a box whose text is smaller than 16 px, and 48 px is a
// fingertip (44 px is the least that accessibility guidance allows).
constexpr int ReflowFontSize = 16;
constexpr int ReflowTarget = 48;

// Where the pointer is a finger, the form as drawn is scaled so that its
// buttons are at least this tall (CSS px), or reflowed where that is too wide.
constexpr int TouchTarget = 44;

// The factor, rounded up to hundredths, that makes the shortest button TouchTarget tall.
std::string TouchScale() {
    int shortest = TouchTarget;
    for (const form::Control &control : form::Form1Controls) {
        if (control.Kind == form::ControlKind::CommandButton) {
            shortest = std::min(shortest, form::PixelRectOf(control).Height);
        }
    }
    const int hundredths = (TouchTarget * 100 + shortest - 1) / shortest;
    return std::to_string(hundredths / 100) + '.' + std::to_string(hundredths % 100 / 10) +
           std::to_string(hundredths % 10);
}

std::string Px(int pixels) { return std::to_string(pixels) + "px"; }

std::string CssRgb(form::Rgb colour) {
    return "rgb(" + std::to_string(colour.Red) + ' ' + std::to_string(colour.Green) + ' ' +
           std::to_string(colour.Blue) + ')';
}

// The form's face in the dark scheme: darker than the buttons and boxes on
// it, which keep the system's dark colours.
constexpr form::Rgb DarkFace{32, 32, 32};

// What browsers commonly draw around a box with a colour of its own: black
// text on white boxes on a light grey face; in the dark scheme white text on
// dark grey boxes (Chromium's) on DarkFace.
constexpr form::Surroundings LightBrowser{
    .Text = {0, 0, 0}, .Boxes = {255, 255, 255}, .Face = {240, 240, 240}};
constexpr form::Surroundings DarkBrowser{.Text = {255, 255, 255}, .Boxes = {59, 59, 59}, .Face = DarkFace};

// A box's colours by the windows' rule (form/readable_colours.h) for those
// surroundings: what the page shows until its script applies the same rule
// to what this browser draws, and where it cannot.
std::string BoxStyle(form::Rgb background, const form::Surroundings &browser) {
    const form::BoxColours colours = form::ReadableBox(background, browser);
    return "background: " + CssRgb(colours.Background) + "; color: " + CssRgb(colours.Text) + ";";
}

std::string FontFamilies() {
    std::string families;
    for (const std::u16string_view family : form::Form1FontCandidates) {
        families += "\"" + Utf8(family) + "\", ";
    }
    // Then whatever Japanese gothic the browser has: the page's language is Japanese.
    return families + "sans-serif";
}

// Two layouts of one markup. As the window draws it: every control at the
// table's pixels. Reflowed (class "reflow", which the page's script sets
// where a control's content does not fit in its box): one column in the
// markup's order, larger text and targets, nothing cut. The template holds
// what does not come from the table.
std::string Style() {
    const form::PixelRect client = form::ClientRect();
    const std::string formId = '#' + std::string(form::FormName);
    std::ostringstream css;
    css << "body { margin: " << PageMargin << "px; font-family: " << FontFamilies()
        << "; font-weight: " << form::Form1Font.Weight << "; }\n"
        << formId << " { font-size: max(" << Px(form::FontPixelSize()) << ", calc(" << form::FontPixelSize()
        << "rem / " << BrowserDefaultFontSize << ")); }\n"
        << formId << ":not(.reflow) { width: " << Px(client.Width) << "; height: " << Px(client.Height)
        << "; }\n"
        << formId << ".scaled { zoom: " << TouchScale() << "; }\n"
        << formId << ".reflow { font-size: max(" << Px(ReflowFontSize) << ", 1rem); }\n"
        << formId << ".reflow > button, " << formId << ".reflow > input { min-height: " << Px(ReflowTarget)
        << "; min-width: " << Px(ReflowTarget) << "; }\n";
    for (const form::Control &control : form::Form1Controls) {
        const form::PixelRect box = form::PixelRectOf(control);
        css << formId << ":not(.reflow) > #" << control.Name << " { left: " << Px(box.Left)
            << "; top: " << Px(box.Top) << "; width: " << Px(box.Width) << "; height: " << Px(box.Height)
            << "; }\n";
        if (control.Centered) {
            css << '#' << control.Name << " { text-align: center; }\n";
        }
        if (const auto background = control.Background) {
            css << '#' << control.Name << " { " << BoxStyle(*background, LightBrowser) << " }\n"
                << "@media (prefers-color-scheme: dark) { #" << control.Name << " { "
                << BoxStyle(*background, DarkBrowser) << " } }\n";
        }
    }
    css << "@media (prefers-color-scheme: dark) { " << formId << " { background: " << CssRgb(DarkFace)
        << "; color: CanvasText; } }\n";
    return css.str();
}

// name="value", after a blank.
std::string Attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + Escaped(value) + '"';
}

std::string DescriptionId(const form::Control &control) { return std::string(control.Name) + "-description"; }

// The longest answer of each kind over every seed, and the too-short
// message, one a line: the page decides whether the form fits from these,
// not from the answer shown, so that a click never changes the layout.
std::string LongestAnswers() {
    std::string lines = Utf8(textdice::TooShortMessage);
    textdice::SeedAnswers answers;
    for (const textdice::DiceKindInfo &kind : textdice::DiceKinds) {
        std::string longest;
        for (int seed = textdice::MinTextSeed; seed <= textdice::MaxTextSeed; ++seed) {
            std::string line =
                textdice::RenderRollList(answers.Of(static_cast<textdice::TextSeed>(seed), kind.Kind));
            if (line.size() > longest.size()) {
                longest = std::move(line);
            }
        }
        lines += '\n' + longest;
    }
    return lines;
}

// What the page's script finds an element by: its role in the form, not
// its id, which is the table's name for it.
std::string Role(std::string_view role) { return Attribute("data-role", role); }

std::string ControlMarkup(const form::Control &control, std::size_t index) {
    std::string attributes = Attribute("id", control.Name);
    if (control.Name == form::InputBoxName) {
        attributes += Role("input");
    } else if (control.Name == form::OutputBoxName) {
        attributes += Role("output");
    }
    if (!control.AccessibleName.empty()) {
        attributes += Attribute("aria-label", Utf8(control.AccessibleName));
    }
    if (!control.AccessibleDescription.empty()) {
        attributes += Attribute("aria-describedby", DescriptionId(control));
    }
    if (&control == &form::FirstFocus()) {
        attributes += " autofocus";
    }
    std::string html;
    switch (control.Kind) {
    case form::ControlKind::Label: {
        // What comes before the words that a control is described by (an
        // arrow, a wide space) is seen, not read aloud.
        std::u16string_view words = control.Caption;
        for (const form::Control &described : form::Form1Controls) {
            if (described.DescribedBy == control.Name) {
                words = described.AccessibleDescription; // the caption's end, as the table asserts
            }
        }
        const std::u16string_view before = control.Caption.substr(0, control.Caption.size() - words.size());
        html = "<div" + attributes + ">";
        if (!before.empty()) {
            html += "<span aria-hidden=\"true\">" + Escaped(before) + "</span>";
        }
        html += Escaped(words) + "</div>\n";
        break;
    }
    case form::ControlKind::TextBox:
        if (control.Name == form::OutputBoxName) {
            // One line as the window has it, wrapped where the form reflows,
            // so that all twenty results show.
            html = "<textarea" + attributes + Attribute("rows", "1") + Attribute("spellcheck", "false") +
                   Attribute("data-longest", LongestAnswers()) + ">" + Escaped(control.Caption) +
                   "</textarea>\n";
        } else {
            // A phone must not change what the user typed (no capitals, no
            // completion, no corrections): the text is the seed.
            html = "<input" + attributes + Attribute("type", "text") +
                   Attribute("value", Utf8(control.Caption)) + Attribute("autocomplete", "off") +
                   Attribute("autocapitalize", "off") + Attribute("autocorrect", "off") +
                   Attribute("spellcheck", "false") + Attribute("enterkeyhint", "done") +
                   Attribute("data-seed-units", std::to_string(textdice::SeedUnitCount)) + ">\n";
        }
        break;
    case form::ControlKind::CommandButton:
        // A roll button's kind, as roll links name it.
        if (control.OnClick == form::ClickAction::Roll) {
            attributes += Attribute("data-kind", textdice::InfoOf(control.Roll).Caption);
        }
        html = "<button" + attributes + Attribute("type", "button") +
               Attribute("data-control", std::to_string(index)) + ">" + Escaped(control.Caption) +
               "</button>\n";
        break;
    }
    if (!control.AccessibleDescription.empty()) {
        html += "<span" + Attribute("id", DescriptionId(control)) + " hidden>" +
                Escaped(control.AccessibleDescription) + "</span>\n";
    }
    return html;
}

// The controls in tab order, so that the keyboard, a screen reader and the
// reflowed column all meet them in the table's order without tabindex. A
// label that describes a control follows it; the others (the window's title
// line) come first.
std::string Markup() {
    const auto indexOf = [](const form::Control &control) {
        return static_cast<std::size_t>(&control - form::Form1Controls.data());
    };
    const auto describes = [](const form::Control &label) {
        return std::any_of(
            form::Form1Controls.begin(), form::Form1Controls.end(),
            [&label](const form::Control &control) { return control.DescribedBy == label.Name; });
    };
    // With the engine's answers that the script tells apart (page_interface.h).
    std::ostringstream html;
    html << "<div" << Attribute("id", form::FormName) << Role("form")
         << Attribute("data-output-changed", std::to_string(textdice::web::OutputChanged))
         << Attribute("data-ends-program", std::to_string(textdice::web::EndsProgram))
         << Attribute("data-no-seed", std::to_string(textdice::web::NoSeed)) << ">\n";
    for (const form::Control &control : form::Form1Controls) {
        if (!form::TakesFocus(control) && !describes(control)) {
            html << ControlMarkup(control, indexOf(control));
        }
    }
    for (const form::Control *control : form::ControlsInTabOrder()) {
        if (!form::TakesFocus(*control)) {
            continue;
        }
        html << ControlMarkup(*control, indexOf(*control));
        if (!control->DescribedBy.empty()) {
            const form::Control &label = form::ControlNamed(control->DescribedBy);
            html << ControlMarkup(label, indexOf(label));
        }
    }
    html << "</div>";
    return html.str();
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

// Replaces every occurrence of the placeholder, of which there must be one at least.
void Replace(std::string &page, std::string_view placeholder, const std::string &text) {
    std::size_t at = page.find(placeholder);
    if (at == std::string::npos) {
        throw std::runtime_error("the template lacks " + std::string(placeholder));
    }
    for (; at != std::string::npos; at = page.find(placeholder, at + text.size())) {
        page.replace(at, placeholder.size(), text);
    }
}

// A PNG file as a data: URL (base64, RFC 4648).
std::string ImageUrl(const char *path) {
    const std::string png = ReadFile(path);
    if (!png.starts_with("\x89PNG\r\n\x1a\n")) {
        throw std::runtime_error(std::string(path) + " is not a PNG");
    }
    constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string url = "data:image/png;base64,";
    for (std::size_t at = 0; at < png.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, png.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            group = group << 8U | (i < count ? static_cast<unsigned char>(png[at + i]) : 0U);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            url += i <= count ? Digits[group >> (18 - 6 * i) & 0x3FU] : '=';
        }
    }
    return url;
}

// The hosted edition's manifest: the window's name, the page's language, its
// light scheme's colours (the page's theme colour; the form table leaves the
// window's face to the system), and the home screen icons that the build
// leaves beside it, one with room around the picture for a launcher's mask.
std::string Manifest() {
    std::string manifest = R"({
  "name": "@NAME@",
  "short_name": "@NAME@",
  "lang": "ja",
  "id": "./",
  "start_url": "./",
  "scope": "./",
  "display": "standalone",
  "theme_color": "#ffffff",
  "background_color": "#ffffff",
  "icons": [
    { "src": "icon-192.png", "sizes": "192x192", "type": "image/png" },
    { "src": "icon-512.png", "sizes": "512x512", "type": "image/png" },
    { "src": "icon-maskable.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable" }
  ]
}
)";
    Replace(manifest, "@NAME@", Utf8(form::Form1Caption));
    return manifest;
}

// The page from the template; hosted adds what the hosted edition loads from
// its folder (its policy, the manifest, the script that registers the
// service worker), or nothing.
std::string Page(char **argv, const std::string &policy, const std::string &hosted) {
    std::string page = ReadFile(argv[1]);
    // Generated text first, inlined files last: nothing in them is taken for a placeholder.
    Replace(page, "@VERSION@", Escaped(std::string_view(argv[6])));
    Replace(page, "@TITLE@", Escaped(form::Form1Caption));
    Replace(page, "@HOSTED_POLICY@", policy);
    Replace(page, "@ICON@", ImageUrl(argv[4]));
    Replace(page, "@TOUCH_ICON@", ImageUrl(argv[5]));
    Replace(page, "@FORM_ID@", std::string(form::FormName));
    Replace(page, "@STYLE@", Style());
    Replace(page, "@FORM@", Markup());
    Replace(page, "@HOSTED@", hosted);
    Replace(page, "@SCRIPT@", InlineScript(argv[2]));
    Replace(page, "@ENGINE@", InlineScript(argv[3]));
    // A byte order mark: the page is read as UTF-8 even where a server names
    // another charset in its header.
    return "\xEF\xBB\xBF" + page;
}

// A release's name: its version and a hash (64-bit FNV-1a) of what it
// serves. A host may answer an unchanged time and size with "not modified"
// whatever the bytes; a name that changes with the bytes lets the page ask
// for the new service worker by an address of its own.
std::string ReleaseName(std::string_view version, const std::string &contents) {
    const std::uint64_t hash = std::accumulate(
        contents.begin(), contents.end(), std::uint64_t{14695981039346656037ULL},
        [](std::uint64_t sum, char c) { return (sum ^ static_cast<unsigned char>(c)) * 1099511628211ULL; });
    constexpr std::string_view Hex = "0123456789abcdef";
    std::string name(version);
    name += '-';
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += Hex[hash >> static_cast<unsigned>(shift) & 0xFU];
    }
    return name;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 8 && argc != 11) {
        std::cerr
            << "usage: textdice_html_generator TEMPLATE PAGE_SCRIPT ENGINE_SCRIPT ICON_PNG TOUCH_ICON_PNG "
               "VERSION OUTPUT [SITE_SCRIPT WORKER_TEMPLATE SITE]\n";
        return 2;
    }
    try {
        WriteFile(argv[7], Page(argv, "", ""));
        if (argc == 11) {
            const std::string site = argv[10];
            constexpr std::string_view Release = "@RELEASE@";
            std::string index =
                Page(argv, " 'self'; connect-src 'self'; manifest-src 'self'; worker-src 'self'",
                     "<meta name=\"textdice-release\" content=\"@RELEASE@\">\n"
                     "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<script>\n" +
                         InlineScript(argv[8]) + "</script>\n");
            const std::string manifest = Manifest();
            std::string worker = ReadFile(argv[9]);
            const std::string release = ReleaseName(argv[6], index + manifest + worker);
            Replace(index, Release, release);
            Replace(worker, Release, release);
            WriteFile(site + "/index.html", index);
            WriteFile(site + "/manifest.webmanifest", manifest);
            WriteFile(site + "/sw.js", worker);
        }
    } catch (const std::exception &error) {
        std::cerr << "textdice_html_generator: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
