/*
 * Builds the Form1 window from the form table. Each control is looked up by name in Form1Controls
 * and gets its caption, its geometry converted from twips to pixels, and the shared control font.
 * Tab order is then derived from the table's tab indexes. The three roll buttons send the input
 * box's UTF-16 text and a dice kind to RollRequest with the form's generator, and show the result
 * in the output box; the fourth button quits the application.
 */
#include "main_window.h"

#include "textdice.xpm"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace textdice::ui {

namespace {

// Views the UTF-16 units in place as a QStringView, then copies them into a QString that owns its
// data.
QString ToQString(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// Each byte becomes one character, since Latin-1 maps byte values 0 to 255 onto the same code
// points.
QString ToQString(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// Callers pass only names that are in Form1Controls: the result of find is dereferenced without a
// check against end.
const ControlLayout &LayoutOf(std::string_view name) {
    return *std::ranges::find(Form1Controls, name, &ControlLayout::Name);
}

// Creates the named control, parented to form, with its caption, geometry and name.
template <class Control> Control *MakeControl(QWidget *form, std::string_view name) {
    const ControlLayout &layout = LayoutOf(name);
    auto *control = new Control(ToQString(layout.Caption), form);
    control->setObjectName(ToQString(name));
    control->setGeometry(PixelsFromTwips(layout.Left), PixelsFromTwips(layout.Top),
                         PixelsFromTwips(layout.Width), PixelsFromTwips(layout.Height));
    control->setFont(ControlFont());
    return control;
}

QLabel *MakeLabel(QWidget *form, std::string_view name) {
    auto *label = MakeControl<QLabel>(form, name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The room that the box's style leaves for its text, as QLineEdit paints it.
QRect TextArea(const QLineEdit *box) {
    // Rebuilds the style option that QLineEdit itself paints with, including the frame width and
    // sunken state, so the rectangle matches what the box will draw; the text margins are then
    // removed from it.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.state |= QStyle::State_Sunken;
    return box->style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, box)
        .marginsRemoved(box->textMargins());
}

QLineEdit *MakeTextBox(QWidget *form, std::string_view name) {
    auto *box = MakeControl<QLineEdit>(form, name);
    // Text2 is one line of text high. A style whose frame leaves less than that
    // would clip the results: keep the layout and drop the frame instead.
    if (TextArea(box).height() < box->fontMetrics().height()) {
        box->setFrame(false);
    }
    return box;
}

} // namespace

namespace {

QStringList ControlFontSubstituteList() {
    QStringList substitutes;
    for (const std::u16string_view family : ControlFontSubstitutes) {
        substitutes << ToQString(family);
    }
    return substitutes;
}

} // namespace

void InstallFontSubstitutes() {
    QFont::insertSubstitutions(ToQString(ControlFontFamily), ControlFontSubstituteList());
}

QString ResolveFontFamily(const QString &face, const QStringList &substitutes) {
    if (QFontDatabase::hasFamily(face)) {
        return face;
    }
    // Substitutes are tried in list order. For example, if face is missing and the substitutes are
    // {A, B} with only B installed, B is returned.
    const auto available = std::ranges::find_if(substitutes, &QFontDatabase::hasFamily);
    return available != substitutes.end() ? *available : face;
}

QFont ControlFont() {
    // Static, so the family is resolved on the first call only and every control shares it; fonts
    // installed later are not seen.
    static const QString family =
        ResolveFontFamily(ToQString(ControlFontFamily), ControlFontSubstituteList());
    return {family, ControlFontPointSize, QFont::Normal};
}

Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Label1(MakeLabel(this, "Label1")), Text1(MakeTextBox(this, "Text1")), Label2(MakeLabel(this, "Label2")),
      Command1(MakeControl<QPushButton>(this, "Command1")),
      Command2(MakeControl<QPushButton>(this, "Command2")),
      Command3(MakeControl<QPushButton>(this, "Command3")),
      Command4(MakeControl<QPushButton>(this, "Command4")), Text2(MakeTextBox(this, "Text2")) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ToQString(Form1Caption));
    setWindowIcon(QIcon(QPixmap(textdice_icon_xpm)));
    // The size is fixed to the table's client area, so controls always keep their table geometry.
    setFixedSize(PixelsFromTwips(Form1ClientWidth), PixelsFromTwips(Form1ClientHeight));

    Text1->setAccessibleName(QStringLiteral("入力文字列"));
    Text2->setAccessibleName(QStringLiteral("ダイスの結果"));
    // Only Base, the editing background, is recoloured; the text colours stay with the style.
    QPalette outputPalette = Text2->palette();
    outputPalette.setColor(QPalette::Base,
                           QColor(OutputBackgroundRgb[0], OutputBackgroundRgb[1], OutputBackgroundRgb[2]));
    Text2->setPalette(outputPalette);

    // Tab order follows the tab indexes, over the controls that take focus;
    // focus starts on the lowest.
    std::array<const ControlLayout *, Form1Controls.size()> byTabIndex{};
    // Sorts pointers into the table rather than copies. ranges::sort is not stable, so controls
    // with equal tab indexes have no fixed order.
    std::ranges::transform(Form1Controls, byTabIndex.begin(),
                           [](const ControlLayout &layout) { return &layout; });
    std::ranges::sort(byTabIndex, {}, &ControlLayout::TabIndex);
    QWidget *previous = nullptr;
    for (const ControlLayout *layout : byTabIndex) {
        // The lookup relies on MakeControl having set each control's object name to its table
        // name.
        auto *control = findChild<QWidget *>(ToQString(layout->Name));
        // Controls without tab focus, such as labels by default, are skipped. The first focusable
        // control gets the initial focus, and each later one is chained after the previous one.
        if ((control->focusPolicy() & Qt::TabFocus) == 0) {
            continue;
        }
        if (previous == nullptr) {
            control->setFocus();
        } else {
            setTabOrder(previous, control);
        }
        previous = control;
    }

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
}

void Form1::Command1_Click() { Roll(DiceKind::OneD6); }

void Form1::Command2_Click() { Roll(DiceKind::TwoD6); }

void Form1::Command3_Click() { Roll(DiceKind::OneD10); }

// A slot like its siblings, connected on the object.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
void Form1::Command4_Click() { QCoreApplication::quit(); }

void Form1::Roll(DiceKind kind) {
    const QString text = Text1->text();
    // QString stores 16-bit units, viewed here as char16_t. The view borrows text's buffer, which
    // lives until Roll returns, so RollRequest counts code units and a surrogate pair counts as
    // two.
    const std::u16string_view units(reinterpret_cast<const char16_t *>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    Text2->setText(ToQString(RollRequest(units, kind, random_)));
}

} // namespace textdice::ui
