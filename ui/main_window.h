// Form1, the program's one window: an input box, three roll buttons, an exit
// button and an output box, laid out from one table in twips.
#pragma once

#include "roll_list.h"
#include "runtime_services.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace textdice::ui {

// Twips, the form design's unit: 1440 to the inch, so 15 to a pixel at 96 dpi.
// Geometry is in Qt's device-independent pixels, which high-DPI scaling keeps
// in proportion on any screen.
inline constexpr int TwipsPerPixel = 15;

enum class ControlKind : std::uint8_t { Label, TextBox, CommandButton };

struct ControlLayout {
    std::string_view Name;
    ControlKind Kind;
    std::u16string_view Caption;  // a label's or button's caption, a text box's initial text
    int Left, Top, Width, Height; // in twips, in the client area
    int TabIndex;
};

inline constexpr std::u16string_view Form1Caption = u"ポルメナ";
inline constexpr int Form1ClientWidth = 7344; // twips
inline constexpr int Form1ClientHeight = 2628;

// The requested face and size of every control; see InstallFontSubstitutes.
inline constexpr std::u16string_view ControlFontFamily = u"ＭＳ ゴシック";
inline constexpr int ControlFontPointSize = 9;

// Text2, the output, is grey: the only sign that it is not for typing.
inline constexpr std::array<int, 3> OutputBackgroundRgb{192, 192, 192};

// From the top of the window to the bottom. The wide gaps are ideographic spaces.
inline constexpr std::array<ControlLayout, 8> Form1Controls{{
    {"Label1", ControlKind::Label, u"テキストからポルメナ　Ver.1.01　ぬめろ", 480, 120, 6372, 252, 6},
    {"Text1", ControlKind::TextBox, u"", 360, 480, 6612, 612, 4},
    {"Label2", ControlKind::Label, u"↑　任意の文字列を入力後、望むダイスのボタンを押して下さい", 360, 1200,
     6612, 252, 7},
    {"Command1", ControlKind::CommandButton, u"1D6", 360, 1560, 1092, 372, 0},
    {"Command2", ControlKind::CommandButton, u"2D6", 1680, 1560, 1092, 372, 1},
    {"Command3", ControlKind::CommandButton, u"1D10", 3000, 1560, 1092, 372, 2},
    {"Command4", ControlKind::CommandButton, u"終了", 5880, 1560, 1092, 372, 3},
    {"Text2", ControlKind::TextBox, u"", 360, 2160, 6612, 264, 5},
}};

// Twips to device-independent pixels, to the nearest pixel: the one conversion
// that all geometry goes through.
constexpr int PixelsFromTwips(int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; }

// Stand-ins for the controls' face on systems without it, in order: Japanese
// gothic faces, IPAGothic first (it is drawn to the same metrics).
inline constexpr std::array<std::u16string_view, 2> ControlFontSubstitutes{u"IPAGothic", u"Noto Sans CJK JP"};

// Registers ControlFontSubstitutes with Qt for the controls' face.
void InstallFontSubstitutes();

// The face itself where the system has it, otherwise the first substitute that
// the system has, otherwise the face (left to Qt's own fallback).
QString ResolveFontFamily(const QString &face, const QStringList &substitutes);

// The controls' font: ControlFontFamily at its size, resolved once through
// the substitutes. Qt would find a substitute by itself, but only after a
// search through every installed font for the missing face, which costs more
// than the rest of start-up's font work together.
QFont ControlFont();

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

    QLabel *const Label1;
    QLineEdit *const Text1;
    QLabel *const Label2;
    QPushButton *const Command1;
    QPushButton *const Command2;
    QPushButton *const Command3;
    QPushButton *const Command4;
    QLineEdit *const Text2;

private slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

private:
    // Puts the answer to Text1's current text into Text2, replacing all of it.
    void Roll(DiceKind kind);

    RuntimeRandom random_; // the program's one generator
};

} // namespace textdice::ui
