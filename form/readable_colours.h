// Colours that stay readable under any system scheme: the table's fixed
// background colour (Text2's silver) meets the system's text colour, which a
// dark scheme makes near-white. Contrast as WCAG 2 measures it. No toolkit.
#pragma once

#include "form/form1.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace textdice::form {

// Text against its background, what the colours are chosen for: a little
// more than WCAG's level AA for text of normal size, since antialiased
// strokes are never quite the text's colour, and it is the drawn text that
// must read.
inline constexpr double AimedTextContrast = 5;
// Where the system's own text reads on its boxes at this or more (a high
// contrast scheme, black on white), or the user asks for more contrast, the
// box keeps at least as much: WCAG's level AAA, as the rest of the window.
inline constexpr double HighTextContrast = 7;
// A box with a colour of its own against the plain boxes beside it: enough
// for the difference to show at a glance (silver on white is 1.8:1).
inline constexpr double MinBoxContrast = 1.5;

// The light of a colour from 0 (black) to 1 (white), sRGB channels linearised.
inline double RelativeLuminance(Rgb colour) {
    const auto linear = [](std::uint8_t channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.Red) + 0.7152 * linear(colour.Green) + 0.0722 * linear(colour.Blue);
}

// From 1:1 (the same light) to 21:1 (black on white), in either order.
inline double ContrastRatio(Rgb a, Rgb b) {
    const double first = RelativeLuminance(a);
    const double second = RelativeLuminance(b);
    return (std::fmax(first, second) + 0.05) / (std::fmin(first, second) + 0.05);
}

struct BoxColours {
    Rgb Background;
    Rgb Text;
    friend constexpr bool operator==(const BoxColours &, const BoxColours &) = default;
};

// colour moved towards target by step 256ths of the way.
constexpr Rgb Mixed(Rgb colour, Rgb target, int step) {
    const auto channel = [step](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(from + ((to - from) * step + (to > from ? 128 : -128)) / 256);
    };
    return {channel(colour.Red, target.Red), channel(colour.Green, target.Green),
            channel(colour.Blue, target.Blue)};
}

// What the system paints around the box: its text colour, the colour of
// the other boxes (their background) and the window's face, on which the
// box sits; and whether the user asks for high contrast.
struct Surroundings {
    Rgb Text;
    Rgb Boxes;
    Rgb Face;
    bool HighContrast = false;
};

// The contrast that the box's text is given under these surroundings.
inline double TextContrastFor(const Surroundings &system) {
    return system.HighContrast || ContrastRatio(system.Text, system.Boxes) >= HighTextContrast
               ? HighTextContrast
               : AimedTextContrast;
}

// The colours of a box that the table paints `background`. The table's
// colour wherever the system's text reads on it (TextContrastFor) and the box
// stands out from the other boxes and from the face it sits on
// (MinBoxContrast); else the same hue, darkened or lightened as little as
// will do, with the system's text if some shade suits it, and otherwise with
// black or white text. A grey such as the table's always has a shade for
// black or white text: two colours to stand apart from cannot cover both the
// greys that read with black and those that read with white.
inline BoxColours ReadableBox(Rgb background, const Surroundings &system) {
    constexpr Rgb Black{0, 0, 0};
    constexpr Rgb White{255, 255, 255};
    constexpr int Steps = 256;
    const double aim = TextContrastFor(system);
    for (const Rgb writing : std::array{system.Text, Black, White}) {
        for (int step = 0; step <= Steps; ++step) {
            for (const Rgb towards : {Black, White}) {
                const Rgb shade = Mixed(background, towards, step);
                if (ContrastRatio(shade, writing) >= aim &&
                    ContrastRatio(shade, system.Boxes) >= MinBoxContrast &&
                    ContrastRatio(shade, system.Face) >= MinBoxContrast) {
                    return {shade, writing};
                }
            }
        }
    }
    return {background, ContrastRatio(background, Black) >= ContrastRatio(background, White) ? Black : White};
}

} // namespace textdice::form
