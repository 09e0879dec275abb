#include "ui/qt/main_window.h"

#include "form/readable_colours.h"
#include "ui/qt/held_keys.h"
#include "ui/textdice-16.xpm"
#include "ui/textdice.xpm"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTranslator>
#include <QValidator>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>

namespace textdice::ui {

namespace {

// The Debian package of the first substitute that Linux systems can have.
constexpr const char *SubstituteFontPackage = "fonts-ipafont-gothic";

QString ToQString(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

std::u16string_view Units(const QString &text) {
    return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

QString ToQString(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

QRect GeometryOf(const form::Control &control, int dpi) {
    const form::PixelRect rect = form::PixelRectOf(control, dpi);
    return {rect.Left, rect.Top, rect.Width, rect.Height};
}

form::Rgb ToRgb(const QColor &colour) {
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

QColor ToQColor(form::Rgb colour) { return {colour.Red, colour.Green, colour.Blue}; }

QWidget *MakeWidget(const form::Control &control, QWidget *form) {
    const QString caption = ToQString(control.Caption);
    switch (control.Kind) {
    case form::ControlKind::Label: {
        auto *label = new QLabel(caption, form);
        label->setAlignment(control.Centered ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }
    case form::ControlKind::TextBox:
        return new QLineEdit(caption, form);
    case form::ControlKind::CommandButton:
        return new QPushButton(caption, form);
    }
    return nullptr;
}

// Creates one control of the table, parented to form, with its caption,
// geometry and font at dpi, top pixels further down, and its name.
QWidget *MakeControl(const form::Control &control, QWidget *form, int dpi, int top) {
    QWidget *widget = MakeWidget(control, form);
    widget->setObjectName(ToQString(control.Name));
    widget->setGeometry(GeometryOf(control, dpi).translated(0, top));
    widget->setFont(ControlFont(dpi));
    if (!control.AccessibleName.empty()) {
        widget->setAccessibleName(ToQString(control.AccessibleName));
    }
    if (!control.AccessibleDescription.empty()) {
        widget->setAccessibleDescription(ToQString(control.AccessibleDescription));
    }
    if (auto *box = qobject_cast<QLineEdit *>(widget)) {
        // A box one line of text high (Text2) in a style whose frame leaves less
        // than that would clip the results: keep the layout, drop the frame.
        if (TextArea(box).height() < box->fontMetrics().height()) {
            box->setFrame(false);
        }
    }
    return widget;
}

// Text1 is one line: text pasted, dropped or middle-clicked into it loses its
// line breaks, which QLineEdit would keep (drawn as blanks) and roll with. The
// cursor stays after what was inserted.
class OneLine final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override {
        if (input.contains(u'\n') || input.contains(u'\r')) {
            position = static_cast<int>(form::PastedLine(Units(input.left(position))).size());
            input = ToQString(form::PastedLine(Units(input)));
        }
        return Acceptable;
    }
};

QStringList ControlFontCandidates() {
    QStringList candidates;
    for (const std::u16string_view family : form::Form1FontCandidates) {
        candidates << ToQString(family);
    }
    return candidates;
}

struct ControlFace {
    QString Family;
    bool DrawsJapanese;
};

// The family that draws the controls, found once; tells on stderr what to
// install when neither the face nor a substitute is there.
ControlFace FindControlFace() {
    if (std::optional<QString> installed = ResolveFontFamily(ControlFontCandidates())) {
        return {*installed, true};
    }
    const QString face = ToQString(form::Form1Font.Face);
    const QString standIn = AnyJapaneseFamily();
    const QString drawing = standIn.isEmpty() ? QStringLiteral("no installed font has Japanese glyphs")
                                              : QStringLiteral("drawing with %1").arg(standIn);
    std::fprintf(stderr, "textdice: no Japanese gothic face is installed (%s); install the package %s\n",
                 qPrintable(drawing), SubstituteFontPackage);
    return {standIn.isEmpty() ? face : standIn, !standIn.isEmpty()};
}

const ControlFace &TheControlFace() {
    static const ControlFace face = FindControlFace();
    return face;
}

// The object name of the line above the form that asks for a Japanese font.
constexpr QLatin1StringView FontHintName("FontHint");

// A menu launch shows no stderr: without Japanese glyphs the window itself says
// what to install, above the form, which keeps its layout. In English, since
// no installed font draws Japanese.
QLabel *MakeFontHint(QWidget *form, int width) {
    auto *hint = new QLabel(QStringLiteral("No installed font draws Japanese: install the package %1 "
                                           "and start textdice again.")
                                .arg(QLatin1String(SubstituteFontPackage)),
                            form);
    hint->setObjectName(FontHintName);
    hint->setWordWrap(true);
    hint->setMargin(hint->fontMetrics().height() / 3);
    hint->setForegroundRole(QPalette::ToolTipText);
    hint->setBackgroundRole(QPalette::ToolTipBase);
    hint->setAutoFillBackground(true);
    hint->setGeometry(0, 0, width, hint->heightForWidth(width));
    return hint;
}

// The object name of the widget that carries answers to screen readers.
constexpr QLatin1StringView AnnouncerName("Announcer");

// What assistive technology sees of the two plain QWidgets, which Qt would
// present as fillers: Form1 is a top-level window, a frame; the announcer is a
// notification, which a screen reader presents whenever it is shown.
QAccessibleInterface *AccessibleForm1(const QString &className, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (className == QLatin1String(Form1::staticMetaObject.className())) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    if (widget->objectName() == AnnouncerName) {
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    return nullptr;
}

} // namespace

QRect TextArea(const QLineEdit *box) {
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

std::optional<QString> ResolveFontFamily(const QStringList &candidates) {
    const auto available = std::ranges::find_if(candidates, &QFontDatabase::hasFamily);
    if (available == candidates.end()) {
        return std::nullopt;
    }
    return *available;
}

QString AnyJapaneseFamily() {
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    return families.isEmpty() ? QString() : families.first();
}

QFont ControlFont(int dpi) {
    QFont font(TheControlFace().Family);
    font.setPointSizeF(static_cast<double>(form::Form1Font.PointSize) * dpi / form::StandardDpi);
    font.setWeight(static_cast<QFont::Weight>(form::Form1Font.Weight));
    return font;
}

bool JapaneseFontMissing() { return !TheControlFace().DrawsJapanese; }

int FormDpi(const QFont &general, QSize available, QMargins frame) {
    // A font sized in pixels is that many at 96 dpi, 72 points to the inch.
    constexpr double PointsPerInch = 72;
    const double points = general.pointSizeF() > 0 ? general.pointSizeF()
                                                   : general.pixelSize() * PointsPerInch / form::StandardDpi;
    int dpi = std::max(form::StandardDpi, qRound(form::StandardDpi * points / form::Form1Font.PointSize));
    const auto fits = [&](int at) {
        const form::PixelRect client = form::ClientRect(at);
        return client.Width + frame.left() + frame.right() <= available.width() &&
               client.Height + frame.top() + frame.bottom() <= available.height();
    };
    while (dpi > form::StandardDpi && !fits(dpi)) {
        --dpi; // the form's own size fits any screen
    }
    return dpi;
}

QMargins FrameEstimate() {
    const QStyle *style = QApplication::style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int titleBar = std::max(style->pixelMetric(QStyle::PM_TitleBarHeight),
                                  QFontMetrics(QApplication::font()).height() * 3 / 2);
    return {border, titleBar + border, border, border};
}

int FormDpi() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize available = screen != nullptr ? screen->availableGeometry().size() : QSize(INT_MAX, INT_MAX);
    return FormDpi(QApplication::font(), available, FrameEstimate());
}

QIcon WindowIcon() {
    // The files that the package installs in the hicolor theme, looked up
    // where they can be: QIcon::fromTheme would try every size and context of
    // the theme, well over a thousand paths, for an icon that only these
    // folders hold. A build tree has none there and keeps to the pictures,
    // which are also the cheapest to hand to the window system.
    const QString file = QStringLiteral("%1/hicolor/%2x%2/apps/") + DesktopId + QStringLiteral(".png");
    const QStringList folders = QIcon::themeSearchPaths();
    for (const QString &folder : folders) {
        // Installed together: where the smallest is not, none is.
        if (!QFileInfo::exists(file.arg(folder).arg(IconSizes.front()))) {
            continue;
        }
        QIcon theme;
        for (const int size : IconSizes) {
            const QString path = file.arg(folder).arg(size);
            if (QFileInfo::exists(path)) {
                theme.addFile(path, QSize(size, size));
            }
        }
        return theme;
    }
    QIcon pictures;
    pictures.addPixmap(QPixmap(textdice_icon_16_xpm));
    pictures.addPixmap(QPixmap(textdice_icon_xpm));
    return pictures;
}

bool HasQtTranslation(const QLocale &locale, const QString &folder) {
    // One listing of the folder, where QTranslator::load would try a dozen
    // names for each of the locale's languages before giving up.
    const QStringList files = QDir(folder).entryList({QStringLiteral("qtbase_*.qm")}, QDir::Files);
    for (QString language : locale.uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // ja_JP finds qtbase_ja_JP.qm or qtbase_ja.qm, as QTranslator does.
        for (qsizetype end = language.size(); end > 0;
             end = language.lastIndexOf(QLatin1Char('_'), end - 1)) {
            if (files.contains(QStringLiteral("qtbase_%1.qm").arg(language.left(end)), Qt::CaseInsensitive)) {
                return true;
            }
        }
    }
    return false;
}

QTranslator *InstallQtTranslations(const QLocale &locale) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!HasQtTranslation(locale, folder)) {
        return nullptr;
    }
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    QAccessible::installFactory(AccessibleForm1); // once: Qt ignores a factory it has
    ReportHeldKeysAsOnePress();                   // once a press on X11, as elsewhere
    setObjectName(ToQString(form::FormName));
    setWindowTitle(ToQString(form::Form1Caption));
    setWindowIcon(WindowIcon());
    const int dpi = FormDpi();
    const form::PixelRect client = form::ClientRect(dpi);
    const int top = JapaneseFontMissing() ? MakeFontHint(this, client.Width)->height() : 0;
    setFixedSize(client.Width, top + client.Height);

    // Created in tab order, so that each widget's place in the chain is known
    // without looking it up.
    QWidget *previous = nullptr;
    for (const form::Control *control : form::ControlsInTabOrder()) {
        QWidget *widget = MakeControl(*control, this, dpi, top);
        if (control->Name == form::InputBoxName) {
            text1_ = qobject_cast<QLineEdit *>(widget);
            text1_->setValidator(new OneLine(text1_));
        } else if (control->Name == form::OutputBoxName) {
            text2_ = qobject_cast<QLineEdit *>(widget);
        } else if (control->Kind == form::ControlKind::CommandButton) {
            // Wired by the control's index in the table, as the session takes a click.
            const auto index = static_cast<std::size_t>(control - form::Form1Controls.data());
            connect(qobject_cast<QPushButton *>(widget), &QPushButton::clicked, this,
                    [this, index] { Click(index); });
            widget->installEventFilter(this);
        }
        if (control == &form::FirstFocus()) {
            widget->setFocus();
        }
        if (!form::TakesFocus(*control)) {
            continue;
        }
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        }
        previous = widget;
    }

    announcer_ = new QWidget(this);
    announcer_->setObjectName(AnnouncerName);
    announcer_->setGeometry(0, 0, 0, 0);
    announcer_->hide();
    ColourOutputBox();
}

// Styles such as Fusion ring the focus only once the keyboard has moved it,
// and the first focus comes with the window's activation: without this the
// user would not see where Space goes. Showing the window clears the flag, so
// it is set here, not in the constructor.
void Form1::showEvent(QShowEvent *event) {
    setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget::showEvent(event);
}

void Form1::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange) {
        ColourOutputBox();
    }
    QWidget::changeEvent(event);
}

// The table's colour where the palette's text reads on it, which the default
// light palettes' black does; under a dark or high-contrast palette, a shade
// of it. Text2 sits on the window's face, beside Text1. Qt's palette says
// nothing of a wish for more contrast beyond its own colours.
void Form1::ColourOutputBox() {
    const form::Control &output = form::ControlNamed(form::OutputBoxName);
    if (text2_ == nullptr || !output.Background) {
        return;
    }
    const form::BoxColours colours =
        form::ReadableBox(*output.Background, {.Text = ToRgb(palette().color(QPalette::Text)),
                                               .Boxes = ToRgb(palette().color(QPalette::Base)),
                                               .Face = ToRgb(palette().color(QPalette::Window)),
                                               .HighContrast = false});
    QPalette boxPalette = text2_->palette();
    boxPalette.setColor(text2_->backgroundRole(), ToQColor(colours.Background));
    boxPalette.setColor(text2_->foregroundRole(), ToQColor(colours.Text));
    text2_->setPalette(boxPalette);
}

// Qt's buttons click on Enter only as a dialog's default button, and then on
// every auto-repeat. Here Enter is Space for a button: down on the press, one
// click on the release, repeats ignored (on X11 once the server reports a
// held key as one press: ReportHeldKeysAsOnePress).
bool Form1::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return false;
    }
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
        return false;
    }
    QKeyEvent space(key->type(), Qt::Key_Space, key->modifiers(), QStringLiteral(" "), key->isAutoRepeat(),
                    key->count());
    QCoreApplication::sendEvent(watched, &space);
    return true;
}

// The focus stays where it was, on the pressed button as a rule, so a screen
// reader would not notice Text2 change. Qt 6.4 has no announcement event, and
// sends a description change without the text, so the announcement is a
// notification: shown anew for every answer, and presented then, the same
// answer twice included.
void Form1::Click(std::size_t index) {
    const QString text = text1_->text();
    const form::ClickAnswer answer = session_.Click(index, Units(text));
    if (answer.Output) {
        text2_->setText(ToQString(*answer.Output));
        announcer_->hide();
        announcer_->setAccessibleName(ToQString(answer.Announcement));
        announcer_->show();
    }
    if (answer.EndsProgram) {
        QCoreApplication::quit();
    }
}

} // namespace textdice::ui
