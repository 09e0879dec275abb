// Form1 in Qt Widgets: the form table (form/form1.h) drawn as widgets, and the
// four buttons' handlers.
#pragma once

#include "form/form1.h"
#include "form/session.h"

#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

class QLineEdit;
class QTranslator;

namespace textdice::ui {

// The program's name on the desktop: its desktop entry's and its icon's.
inline constexpr QLatin1StringView DesktopId("invalid.textdice.textdice");

// The dots per inch that the form is laid out at: the standard 96, or more in
// proportion where the user's general font is larger than the form's own
// (18 points against 9: twice the size), but never so much that the window
// with its frame outgrows the screen's available area, where it could not be
// ended or closed. Qt's device pixel ratio scales the result again for the
// screen.
int FormDpi();
// The same for a general font, an available area and a window frame, in
// device-independent pixels.
int FormDpi(const QFont &general, QSize available, QMargins frame);

// What a window manager's frame around the form takes, as the style draws a
// title bar in the general font: the real frame is only known once the window
// is shown.
QMargins FrameEstimate();

// The sizes of the icon that the package installs in the hicolor theme
// (packaging/CMakeLists.txt), the smallest first.
inline constexpr std::array<int, 6> IconSizes{16, 32, 48, 64, 128, 256};

// The window's icon: the installed theme's, in every size the package ships;
// or else the program's own pictures.
QIcon WindowIcon();

// Whether Qt's translations in folder have one for a language of locale.
bool HasQtTranslation(const QLocale &locale, const QString &folder);

// Qt's own texts (a text box's context menu, for one) in the language of
// locale, from the translations installed with Qt. The translator belongs to
// the application; none when Qt has no translation for that language.
QTranslator *InstallQtTranslations(const QLocale &locale = QLocale());

// The first of the candidate families that the system has; nothing when it
// has none of them.
std::optional<QString> ResolveFontFamily(const QStringList &candidates);

// The room that the box's style leaves for its text, as QLineEdit paints it.
QRect TextArea(const QLineEdit *box);

// A family that has Japanese glyphs, for a system that lacks the face and all
// its substitutes; empty when there is none.
QString AnyJapaneseFamily();

// The controls' font: the table's face at its size, resolved once through the
// substitutes. Qt would find a substitute by itself, but only after a search
// through every installed font for the missing face, which costs more than the
// rest of start-up's font work together. Without the face and its substitutes
// any Japanese family stands in, and one line on stderr names the package to
// install. Only the family is set, so characters that it lacks (beyond the BMP)
// still come from Qt's fallback faces. Its size follows the form's dpi.
QFont ControlFont(int dpi = form::StandardDpi);

// Whether no installed font draws Japanese, so that the form shows boxes for
// its captions.
bool JapaneseFontMissing();

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

protected:
    // Enter and keypad Enter press a focused button as Space does.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A new system palette recolours the output box.
    void changeEvent(QEvent *event) override;
    // The first focus shows its ring from the start.
    void showEvent(QShowEvent *event) override;

private:
    // Hands a click on the control at index in the form table to the
    // session and does what it answers.
    void Click(std::size_t index);

    // Text2's colours from the table's, kept readable under the form's palette.
    void ColourOutputBox();

    QLineEdit *text1_ = nullptr; // input
    QLineEdit *text2_ = nullptr; // output
    QWidget *announcer_;         // no size: each answer as a notification to screen readers
    form::Session session_;      // the program's one generator
};

} // namespace textdice::ui
