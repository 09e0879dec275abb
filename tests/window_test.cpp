// The window in process, on Qt's offscreen platform: its controls against the
// layout table, and what each button does as a user presses it.
#include "engine/text_seed.h"
#include "form/readable_colours.h"
#include "ui/qt/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QRawFont>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace textdice;
using namespace textdice::ui;

namespace {

QString ToQString(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

std::u16string ToU16(const QString &text) { return text.toStdU16String(); }

// Types text into a box as a user does: Latin-1 on the keyboard, anything else
// through an input method, which shows it as preedit text and then commits it.
void Type(QWidget *box, const QString &text) {
    const bool latin1 = std::ranges::all_of(text, [](QChar ch) { return ch.unicode() < 0x100; });
    if (latin1) {
        QTest::keyClicks(box, text);
        return;
    }
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(box, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Whether the form at dpi, with a frame, fits in the available size.
bool WindowFits(int dpi, QMargins frame, QSize available) {
    const form::PixelRect client = form::ClientRect(dpi);
    return client.Width + frame.left() + frame.right() <= available.width() &&
           client.Height + frame.top() + frame.bottom() <= available.height();
}

QRect TableRect(const form::Control &control, int dpi = form::StandardDpi) {
    const form::PixelRect rect = form::PixelRectOf(control, dpi);
    return {rect.Left, rect.Top, rect.Width, rect.Height};
}

form::Rgb ToRgb(QRgb pixel) {
    return {static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
            static_cast<std::uint8_t>(qBlue(pixel))};
}

// What a box shows, as drawn: the colour of most of its pixels, and of the one
// that stands out most against it (the core of a glyph's stroke).
struct DrawnColours {
    QRgb Background;
    QRgb Text;
};
DrawnColours ColoursDrawn(QWidget *box) {
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const QRgb background = std::ranges::max_element(counts, {}, &std::pair<const QRgb, int>::second)->first;
    const auto contrast = [background](const auto &entry) {
        return form::ContrastRatio(ToRgb(entry.first), ToRgb(background));
    };
    return {background, std::ranges::max_element(counts, {}, contrast)->first};
}

// The application's font or palette for a test's length.
auto KeepApplicationLook() {
    return qScopeGuard([font = QApplication::font(), palette = QApplication::palette()] {
        QApplication::setFont(font);
        QApplication::setPalette(palette);
    });
}

// The form's control of that name and type; fails the test when there is none.
template <class Control> Control *Named(const QWidget &form, const char *name) {
    auto *control = form.findChild<Control *>(QString::fromLatin1(name));
    if (control == nullptr) {
        QTest::qFail(qPrintable(QStringLiteral("no control named %1").arg(QLatin1String(name))), __FILE__,
                     __LINE__);
        throw std::runtime_error(name);
    }
    return control;
}

QString TextOf(const QWidget *control) {
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        return label->text();
    }
    if (const auto *box = qobject_cast<const QLineEdit *>(control)) {
        return box->text();
    }
    return qobject_cast<const QPushButton *>(control)->text();
}

// The rectangle that a style leaves for a control's text, as the control itself
// computes it when painting (a box's, as the window works it out).
QRect TextAreaOf(const QWidget *control) {
    if (const auto *box = qobject_cast<const QLineEdit *>(control)) {
        return TextArea(box);
    }
    if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    return control->contentsRect();
}

// The icon themes' search paths and name for a test's length.
auto KeepIconThemes() {
    return qScopeGuard([paths = QIcon::themeSearchPaths(), name = QIcon::themeName()] {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(name);
    });
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void init() {
        form_ = std::make_unique<Form1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void controlsFollowTheLayoutTable() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("ポルメナ"));
        QCOMPARE(form_->size(), QSize(490, 175)); // 7344 x 2628 twips
        for (const form::Control &layout : form::Form1Controls) {
            const QString name =
                QString::fromLatin1(layout.Name.data(), static_cast<qsizetype>(layout.Name.size()));
            auto *control = form_->findChild<QWidget *>(name);
            QVERIFY2(control != nullptr, qPrintable(name));
            QCOMPARE(control->geometry(), TableRect(layout));
            QCOMPARE(TextOf(control), ToQString(layout.Caption));
            const char *expectedClass = layout.Kind == form::ControlKind::Label     ? "QLabel"
                                        : layout.Kind == form::ControlKind::TextBox ? "QLineEdit"
                                                                                    : "QPushButton";
            QCOMPARE(control->metaObject()->className(), expectedClass);
        }
        QCOMPARE(Label1()->geometry(), QRect(32, 8, 425, 17));
        QCOMPARE(Text2()->geometry(), QRect(24, 144, 441, 18));
        QCOMPARE(Command4()->text(), QStringLiteral("終了"));
        QCOMPARE(Label2()->text(),
                 QStringLiteral("↑　任意の文字列を入力後、望むダイスのボタンを押して下さい"));
        QCOMPARE(Label1()->text(), QStringLiteral("テキストからポルメナ　Ver.1.01　ぬめろ"));
        QCOMPARE(form_->findChild<QLabel *>(QStringLiteral("FontHint")),
                 nullptr); // only without Japanese fonts
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void theFormScalesWithTheGeneralFont_data() {
        QTest::addColumn<QFont>("general");
        QTest::addColumn<int>("dpi");
        const QString family = QApplication::font().family();
        QFont pixels(family);
        pixels.setPixelSize(24);
        QTest::newRow("6 pt: never below the form's size") << QFont(family, 6) << 96;
        QTest::newRow("9 pt: the form's own") << QFont(family, 9) << 96;
        QTest::newRow("12 pt") << QFont(family, 12) << 128;
        QTest::newRow("18 pt: twice") << QFont(family, 18) << 192;
        QTest::newRow("24 px: 18 pt") << pixels << 192;
    }
    // Everything grows as at a higher dpi: the window, each control and the font.
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void theFormScalesWithTheGeneralFont() {
        QFETCH(QFont, general);
        QFETCH(int, dpi);
        const auto restore = KeepApplicationLook();
        QApplication::setFont(general);
        QCOMPARE(FormDpi(), dpi);
        Form1 form;
        const form::PixelRect client = form::ClientRect(dpi);
        QCOMPARE(form.size(), QSize(client.Width, client.Height));
        for (const form::Control &layout : form::Form1Controls) {
            const auto *control = Named<QWidget>(form, std::string(layout.Name).c_str());
            QCOMPARE(control->geometry(), TableRect(layout, dpi));
            QCOMPARE(control->font().pointSizeF(), form::Form1Font.PointSize * dpi / 96.0);
            QCOMPARE(control->font().family(), ControlFont().family());
        }
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void theFormNeverOutgrowsTheScreen_data() {
        QTest::addColumn<double>("points");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<int>("dpi");
        const QMargins frame(1, 30, 1, 1);
        QTest::newRow("18 pt, room to spare") << 18.0 << QSize(1920, 1050) << frame << 192;
        QTest::newRow("24 pt, 1280 wide") << 24.0 << QSize(1280, 984) << frame << 250;
        QTest::newRow("18 pt at 1.5 on 1280 x 800") << 18.0 << QSize(853, 507) << frame << 166;
        QTest::newRow("12 pt, 640 x 480") << 12.0 << QSize(640, 480) << QMargins(4, 24, 4, 4) << 124;
        QTest::newRow("24 pt, a low strip: the height decides")
            << 24.0 << QSize(1920, 400) << QMargins(0, 40, 0, 0) << 197;
        QTest::newRow("9 pt on a screen smaller than the form: its own size")
            << 9.0 << QSize(400, 150) << frame << 96;
    }
    // The scale is capped at the largest that keeps the window, frame
    // included, inside the available area, and never raised past the font's.
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void theFormNeverOutgrowsTheScreen() {
        QFETCH(double, points);
        QFETCH(QSize, available);
        QFETCH(QMargins, frame);
        QFETCH(int, dpi);
        QFont general = QApplication::font();
        general.setPointSizeF(points);
        QCOMPARE(FormDpi(general, available, frame), dpi);
        if (dpi > form::StandardDpi) {
            QVERIFY(WindowFits(dpi, frame, available));
        }
        const int fontDpi = qRound(form::StandardDpi * points / form::Form1Font.PointSize);
        QVERIFY(dpi == std::max(fontDpi, form::StandardDpi) || !WindowFits(dpi + 1, frame, available));
    }

    // On the tests' screen (1920 x 1080) a 36 pt font would make the form
    // 1958 pixels wide: it is laid out at the largest scale that fits, every
    // control and its font at that one scale.
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void aHugeFontIsCappedByTheScreen() {
        const auto restore = KeepApplicationLook();
        QFont general = QApplication::font();
        general.setPointSizeF(36);
        QApplication::setFont(general);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(available.size(), QSize(1920, 1080));
        const int dpi = FormDpi();
        QVERIFY2(dpi > 192 && dpi < 384, qPrintable(QString::number(dpi)));
        Form1 form;
        const form::PixelRect client = form::ClientRect(dpi);
        QCOMPARE(form.size(), QSize(client.Width, client.Height));
        QVERIFY(WindowFits(dpi, FrameEstimate(), available.size()));
        QVERIFY(!WindowFits(dpi + 1, FrameEstimate(), available.size()));
        for (const form::Control &layout : form::Form1Controls) {
            const auto *control = Named<QWidget>(form, std::string(layout.Name).c_str());
            QCOMPARE(control->geometry(), TableRect(layout, dpi));
            QCOMPARE(control->font().pointSizeF(), form::Form1Font.PointSize * dpi / 96.0);
        }
    }

    void windowIsFixedWithoutMaximize() {
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form_->windowFlags() & Qt::WindowCloseButtonHint);
    }

    void everyControlUsesTheGothicFace() {
        for (QWidget *control : Controls()) {
            const QFont font = control->font();
            QCOMPARE(font, ControlFont());
            QCOMPARE(font.family(), QStringLiteral("IPAGothic"));
            QCOMPARE(font.pointSize(), 9);
            QCOMPARE(font.weight(), QFont::Normal);
            QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
        }
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void theFaceResolvesThroughItsSubstitutes() {
        // This system has no ＭＳ ゴシック: the first substitute it has stands in.
        QVERIFY(!QFontDatabase::hasFamily(QStringLiteral("ＭＳ ゴシック")));
        QCOMPARE(ControlFont().family(), QStringLiteral("IPAGothic"));
        const QStringList substitutes{QStringLiteral("ＭＳ ゴシック"), QStringLiteral("No Such Face"),
                                      QStringLiteral("IPAGothic")};
        QCOMPARE(ResolveFontFamily(substitutes), QStringLiteral("IPAGothic"));
        QCOMPARE(ResolveFontFamily({QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")}),
                 QStringLiteral("IPAGothic")); // the first present one
        QCOMPARE(ResolveFontFamily({QStringLiteral("Missing"), QStringLiteral("Also Missing")}),
                 std::nullopt);
    }

    // 𠮷 (U+20BB7) is beyond IPAGothic: it is drawn from a face that has it,
    // since the controls' font names a family without shutting out Qt's
    // fallback faces.
    void aCharacterBeyondTheFaceComesFromAFallbackFace() {
        constexpr char32_t yoshi = 0x20BB7;
        const QFont font = Text1()->font();
        QVERIFY(!QRawFont::fromFont(font).supportsCharacter(yoshi));
        const QStringList families = QFontDatabase::families();
        const bool systemHasIt = std::ranges::any_of(families, [](const QString &family) {
            return QRawFont::fromFont(QFont(family)).supportsCharacter(yoshi);
        });
        if (!systemHasIt) {
            QSKIP("no installed face has U+20BB7 (fonts-noto-cjk has)");
        }
        QTextLayout layout(QString::fromUcs4(&yoshi, 1), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QVERIFY(runs.first().rawFont().supportsCharacter(yoshi));
        QCOMPARE(runs.first().glyphIndexes(), runs.first().rawFont().glyphIndexesForString(layout.text()));
        QVERIFY(runs.first().glyphIndexes().first() != 0); // not the missing-glyph box
    }

    // No missing-glyph boxes: the face that the substitution resolves to covers
    // every text the window shows, the too-short message included.
    void theResolvedFaceCoversEveryText() {
        const QFontInfo resolved(Label1()->font());
        QVERIFY2(resolved.family() == QStringLiteral("IPAGothic") ||
                     resolved.family() == QStringLiteral("Noto Sans CJK JP"),
                 qPrintable(resolved.family()));
        const QFontMetrics metrics(Label1()->font());
        QString texts =
            ToQString(TooShortMessage) + ToQString(form::Form1Caption) + QStringLiteral("0123456789, ");
        for (const form::Control &layout : form::Form1Controls) {
            texts += ToQString(layout.Caption);
        }
        for (const char32_t ch : texts.toUcs4()) {
            QVERIFY2(metrics.inFontUcs4(ch),
                     qPrintable(QStringLiteral("U+%1").arg(ch, 4, 16, QLatin1Char('0'))));
        }
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void everyTextFitsItsBox_data() {
        QTest::addColumn<double>("generalPoints");
        for (const double points : {9.0, 10.0, 11.0, 13.0, 18.0}) {
            QTest::addRow("general font %g pt", points) << points;
        }
    }
    // Every text fits its box whole, in the style the window is drawn with, at
    // the form's size and scaled up with the general font. The output box is
    // held to every line it can ever show: one per seed and kind.
    void everyTextFitsItsBox() {
        QFETCH(double, generalPoints);
        const auto restore = KeepApplicationLook();
        QFont general = QApplication::font();
        general.setPointSizeF(generalPoints);
        QApplication::setFont(general);
        form_ = std::make_unique<Form1>();
        const QFontMetrics outputMetrics(Text2()->font());
        QString longestRoll;
        SeedAnswers answers;
        for (const auto &info : DiceKinds) {
            for (int seed = MinTextSeed; seed <= MaxTextSeed; ++seed) {
                const QString line = QString::fromStdString(
                    RenderRollList(answers.Of(static_cast<TextSeed>(seed), info.Kind)));
                if (outputMetrics.horizontalAdvance(line) > outputMetrics.horizontalAdvance(longestRoll)) {
                    longestRoll = line;
                }
            }
        }
        for (QWidget *control : Controls()) {
            QStringList texts{TextOf(control)};
            if (control == Text2()) {
                texts = {longestRoll, ToQString(TooShortMessage)};
            }
            if (control == Text1()) {
                texts = {QStringLiteral("あいうえお、ドラゴンの巣の主の名前は")};
            }
            const QFontMetrics metrics(control->font());
            const QRect area = TextAreaOf(control);
            for (const QString &text : texts) {
                QVERIFY2(metrics.height() <= area.height(),
                         qPrintable(control->objectName() +
                                    QStringLiteral(": %1 > %2").arg(metrics.height()).arg(area.height())));
                QVERIFY2(metrics.horizontalAdvance(text) <= area.width(),
                         qPrintable(control->objectName() + text));
            }
        }
    }

    // A style with a wide line-edit frame would leave Text2 (18 px) too little
    // room: the box keeps its geometry and loses the frame instead.
    void aRoomyStyleCostsTheOutputBoxItsFrame() {
        class RoomyStyle : public QProxyStyle {
        public:
            int pixelMetric(PixelMetric metric, const QStyleOption *option,
                            const QWidget *widget) const override {
                return metric == PM_DefaultFrameWidth ? 6 : QProxyStyle::pixelMetric(metric, option, widget);
            }
        };
        RoomyStyle framedStyle; // outlives the form below, which does not own it
        Form1 form;
        Named<QLineEdit>(form, "Text2")->setStyle(&framedStyle);
        QVERIFY(TextArea(Named<QLineEdit>(form, "Text2")).height() <
                Named<QLineEdit>(form, "Text2")->fontMetrics().height());

        const auto restore =
            qScopeGuard([previous = QApplication::style()->name()] { QApplication::setStyle(previous); });
        QApplication::setStyle(new RoomyStyle); // the application owns it
        Form1 styled;
        QCOMPARE(Named<QLineEdit>(styled, "Text2")->geometry(), Named<QLineEdit>(form, "Text2")->geometry());
        QVERIFY(!Named<QLineEdit>(styled, "Text2")->hasFrame());
        QVERIFY(TextArea(Named<QLineEdit>(styled, "Text2")).height() >=
                Named<QLineEdit>(styled, "Text2")->fontMetrics().height());
        QVERIFY(Named<QLineEdit>(styled, "Text1")->hasFrame()); // three lines high: room enough
    }

    void colours() {
        QCOMPARE(Text2()->palette().color(QPalette::Base), QColor(192, 192, 192));
        QCOMPARE(Text1()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        QCOMPARE(Label1()->alignment(), Qt::AlignCenter);
        QCOMPARE(Label2()->alignment(), Qt::AlignCenter);
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void theOutputBoxStaysReadableUnderAnyPalette_data() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("whileOpen");
        QTest::addColumn<bool>("keepsSilver");
        const QPalette light = QApplication::palette();
        QTest::newRow("default light") << light.color(QPalette::Text) << light.color(QPalette::Base)
                                       << light.color(QPalette::Window) << false << true;
        QTest::newRow("light: navy on ivory")
            << QColor(0, 0, 128) << QColor(255, 255, 224) << QColor(240, 240, 220) << false << true;
        QTest::newRow("dark: white on near-black")
            << QColor(255, 255, 255) << QColor(45, 45, 45) << QColor(53, 53, 53) << false << false;
        QTest::newRow("dark: light grey on black")
            << QColor(211, 211, 211) << QColor(0, 0, 0) << QColor(48, 48, 48) << false << false;
        QTest::newRow("dark, chosen while the window is open")
            << QColor(238, 238, 236) << QColor(45, 45, 45) << QColor(36, 36, 36) << true << false;
        QTest::newRow("mid-grey text on dark grey")
            << QColor(128, 128, 128) << QColor(64, 64, 64) << QColor(64, 64, 64) << false << false;
        QTest::newRow("silver text boxes: Text2 must still differ")
            << QColor(0, 0, 0) << QColor(192, 192, 192) << QColor(224, 224, 224) << false << false;
        QTest::newRow("silver face: Text2 must still differ")
            << QColor(0, 0, 0) << QColor(255, 255, 255) << QColor(192, 192, 192) << false << false;
        QTest::newRow("high contrast: black on white")
            << QColor(0, 0, 0) << QColor(255, 255, 255) << QColor(255, 255, 255) << false << true;
        QTest::newRow("high contrast: white on black")
            << QColor(255, 255, 255) << QColor(0, 0, 0) << QColor(0, 0, 0) << false << false;
        QTest::newRow("high contrast: yellow on black")
            << QColor(255, 255, 0) << QColor(0, 0, 0) << QColor(0, 0, 0) << false << false;
        QTest::newRow("high contrast, chosen while the window is open")
            << QColor(255, 255, 255) << QColor(0, 0, 0) << QColor(0, 0, 0) << true << false;
    }
    // As drawn: the results on Text2 read at 7:1 or better where the palette's
    // own text reads so on Text1, else at 5:1; Text2 stands out from Text1 and
    // from the face, and Text1 keeps the system's colours. Where the system's
    // text reads on silver, Text2 is silver with the system's text colour.
    void theOutputBoxStaysReadableUnderAnyPalette() {
        QFETCH(QColor, text);
        QFETCH(QColor, base);
        QFETCH(QColor, window);
        QFETCH(bool, whileOpen);
        QFETCH(bool, keepsSilver);
        const auto restore = KeepApplicationLook();
        QPalette palette = QApplication::palette();
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            palette.setColor(role, text);
        }
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Button, window);
        QApplication::setPalette(palette);
        if (!whileOpen) {
            form_ = std::make_unique<Form1>();
            form_->show();
            QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        }
        QTRY_COMPARE(form_->palette().color(QPalette::Base), base);
        Text1()->setText(QStringLiteral("abcde"));
        Command2()->click(); // 2D6: two-digit results too
        const DrawnColours output = ColoursDrawn(Text2());
        const DrawnColours input = ColoursDrawn(Text1());

        // Qt was given colours that read at the aim, and drew them: the
        // strokes' blending rounds the text's colour by at most one level.
        const QColor givenText = Text2()->palette().color(QPalette::Text);
        const QColor givenBackground = Text2()->palette().color(QPalette::Base);
        const double aim = form::ContrastRatio(ToRgb(text.rgb()), ToRgb(base.rgb())) >= 7 ? 7 : 5;
        const double textContrast = form::ContrastRatio(ToRgb(givenText.rgb()), ToRgb(givenBackground.rgb()));
        QVERIFY2(textContrast >= aim, qPrintable(QString::number(textContrast)));
        QCOMPARE(QColor(output.Background), givenBackground);
        const QColor drawnText(output.Text);
        QVERIFY2(std::abs(drawnText.red() - givenText.red()) <= 1 &&
                     std::abs(drawnText.green() - givenText.green()) <= 1 &&
                     std::abs(drawnText.blue() - givenText.blue()) <= 1,
                 qPrintable(drawnText.name() + QStringLiteral(" drawn for ") + givenText.name()));
        const double boxContrast = form::ContrastRatio(ToRgb(output.Background), ToRgb(input.Background));
        QVERIFY2(boxContrast >= form::MinBoxContrast, qPrintable(QString::number(boxContrast)));
        const QColor face = ColoursDrawn(form_.get()).Background;
        QCOMPARE(face, window);
        const double faceContrast = form::ContrastRatio(ToRgb(output.Background), ToRgb(face.rgb()));
        QVERIFY2(faceContrast >= form::MinBoxContrast, qPrintable(QString::number(faceContrast)));
        QCOMPARE(QColor(input.Background), base);
        QCOMPARE(givenBackground == QColor(192, 192, 192) && givenText == text, keepsSilver);
    }

    // Over pairs of system colours, greys and hues, light and dark, on several
    // faces: the colours chosen always read (at 7:1 where the system's text
    // reads so on its boxes or more contrast is asked for, else 5:1) and stand
    // out, the text is the system's, black or white, and the table's colour
    // stays wherever it does all that.
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void theOutputColoursHoldForEveryPairOfSystemColours() {
        const form::Rgb silver = *form::ControlNamed(form::OutputBoxName).Background;
        std::vector<form::Rgb> systemColours;
        for (int level = 0; level < 256; level += 15) {
            const auto value = static_cast<std::uint8_t>(level);
            systemColours.insert(
                systemColours.end(),
                {{value, value, value}, {value, 0, 0}, {0, value, 0}, {0, 0, value}, {value, value, 255}});
        }
        constexpr form::Rgb Black{0, 0, 0};
        constexpr form::Rgb White{255, 255, 255};
        for (const form::Rgb text : systemColours) {
            for (const form::Rgb others : systemColours) {
                // The face as the boxes, silver as the box, light as Windows',
                // and the boxes' colour with a wish for more contrast.
                const std::array<form::Surroundings, 4> cases{{{text, others, others, false},
                                                               {text, others, silver, false},
                                                               {text, others, {240, 240, 240}, false},
                                                               {text, others, others, true}}};
                for (const form::Surroundings &system : cases) {
                    const form::BoxColours chosen = form::ReadableBox(silver, system);
                    const QByteArray where = QStringLiteral("text %1 %2 %3, boxes %4 %5 %6, face %7 %8 %9%10")
                                                 .arg(text.Red)
                                                 .arg(text.Green)
                                                 .arg(text.Blue)
                                                 .arg(others.Red)
                                                 .arg(others.Green)
                                                 .arg(others.Blue)
                                                 .arg(system.Face.Red)
                                                 .arg(system.Face.Green)
                                                 .arg(system.Face.Blue)
                                                 .arg(system.HighContrast ? ", high contrast" : "")
                                                 .toLatin1();
                    const double aim = system.HighContrast || form::ContrastRatio(text, others) >= 7 ? 7 : 5;
                    QVERIFY2(form::ContrastRatio(chosen.Text, chosen.Background) >= aim, where);
                    QVERIFY2(form::ContrastRatio(chosen.Background, others) >= form::MinBoxContrast, where);
                    QVERIFY2(chosen.Text == text || chosen.Text == Black || chosen.Text == White, where);
                    QVERIFY2(form::ContrastRatio(chosen.Background, system.Face) >= form::MinBoxContrast,
                             where);
                    const bool silverWorks = form::ContrastRatio(silver, text) >= aim &&
                                             form::ContrastRatio(silver, others) >= form::MinBoxContrast &&
                                             form::ContrastRatio(silver, system.Face) >= form::MinBoxContrast;
                    QVERIFY2(silverWorks == (chosen == form::BoxColours{silver, text}), where);
                }
            }
        }
    }

    void textBoxesAreEditableAndNamedForScreenReaders() {
        for (QLineEdit *box : {Text1(), Text2()}) {
            QVERIFY(!box->isReadOnly());
            QVERIFY(box->testAttribute(Qt::WA_InputMethodEnabled));
            QVERIFY(!box->accessibleName().isEmpty());
            QVERIFY(QAccessible::queryAccessibleInterface(box)->state().editable);
        }
        QVERIFY(Text1()->accessibleName() != Text2()->accessibleName());
    }

    // What a screen reader finds: a frame (a top-level window), and the
    // instruction below the input box as that box's description, without the
    // arrow that would be read aloud.
    void theWindowIsAFrameAndLabel2DescribesText1() {
        QCOMPARE(QAccessible::queryAccessibleInterface(form_.get())->role(), QAccessible::Window);
        const QString description =
            QAccessible::queryAccessibleInterface(Text1())->text(QAccessible::Description);
        QCOMPARE(description, QStringLiteral("任意の文字列を入力後、望むダイスのボタンを押して下さい"));
        QVERIFY(Label2()->text().endsWith(description));
        QCOMPARE(QAccessible::queryAccessibleInterface(Label2())->role(), QAccessible::StaticText);
    }

    // Each answer, the too-short message included, is a notification that the
    // roll shows anew: a screen reader presents it where the focus stays. A
    // line is said after its kind, the message as it is.
    void eachAnswerIsANotificationForScreenReaders() {
        QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(form_.get());
        const auto notification = [frame]() -> QAccessibleInterface * {
            for (int i = 0; i < frame->childCount(); ++i) {
                if (frame->child(i)->role() == QAccessible::Notification) {
                    return frame->child(i);
                }
            }
            return nullptr;
        };
        QVERIFY(notification() == nullptr || notification()->state().invisible); // nothing said before a roll
        for (const char *text : {"", "abcde"}) {
            Text1()->setText(QString::fromUtf8(text));
            for (QPushButton *button : {Command1(), Command2(), Command1()}) {
                button->click();
                QVERIFY(notification() != nullptr);
                const QString said =
                    *text == '\0' ? Text2()->text() : button->text() + QLatin1Char(':') + Text2()->text();
                QCOMPARE(notification()->text(QAccessible::Name), said);
                QVERIFY(!notification()->state().invisible);
            }
        }
        QCOMPARE(frame->childCount(), static_cast<int>(form::Form1Controls.size()) + 1);
    }

    void focusStartsOnCommand1AndTabFollowsTheTabIndexes() {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QCOMPARE(QApplication::focusWidget(), Command1());
        const std::array<const QWidget *, 6> expected{Command2(), Command3(), Command4(),
                                                      Text1(),    Text2(),    Command1()};
        for (const QWidget *next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // The first focus is ringed from the start, before any key has moved it:
    // the style is told that the keyboard is in use, and the ring is drawn.
    void theFirstFocusShowsItsRing() {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QStyleOptionButton option;
        option.initFrom(Command1());
        QVERIFY(option.state.testFlag(QStyle::State_HasFocus));
        QVERIFY(option.state.testFlag(QStyle::State_KeyboardFocusChange));
        const QImage ringed = Command1()->grab().toImage();
        Command2()->setFocus();
        QVERIFY(!Command1()->hasFocus());
        QVERIFY(Command1()->grab().toImage() != ringed);
    }

    void spaceOnTheFirstFocusAnswersTheEmptyText() {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(Text2()->text(), QStringLiteral("文字列は５文字以上必要です。"));
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void enterPressesTheFocusedButtonAsSpaceDoes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Space") << static_cast<int>(Qt::Key_Space) << Qt::KeyboardModifiers();
        QTest::newRow("Return") << static_cast<int>(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("keypad Enter")
            << static_cast<int>(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    // Down on the press, one click on the release, whatever the auto-repeat in
    // between: as many clicks as key presses.
    void enterPressesTheFocusedButtonAsSpaceDoes() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        Text1()->setText(QStringLiteral("abcde"));
        for (const auto &[button, kind] : RollButtons()) {
            button->setFocus();
            QSignalSpy clicks(button, &QPushButton::clicked);
            const auto send = [&, target = button](QEvent::Type type, bool autoRepeat) {
                QKeyEvent event(type, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QString(),
                                autoRepeat);
                QApplication::sendEvent(target, &event);
            };
            send(QEvent::KeyPress, false);
            QVERIFY(button->isDown());
            QCOMPARE(clicks.count(), 0);
            for (int repeat = 0; repeat < 3; ++repeat) { // a held key, as X reports it
                send(QEvent::KeyRelease, true);
                send(QEvent::KeyPress, true);
            }
            QCOMPARE(clicks.count(), 0);
            for (int repeat = 0; repeat < 3; ++repeat) { // and with detectable auto-repeat: presses alone
                send(QEvent::KeyPress, false);
            }
            QCOMPARE(clicks.count(), 0);
            send(QEvent::KeyRelease, false);
            QCOMPARE(clicks.count(), 1);
            QVERIFY(!button->isDown());
            RuntimeRandom fresh;
            QCOMPARE(Text2()->text(), ToQString(RollRequest(u"abcde", kind, fresh)));
            QCOMPARE(QApplication::focusWidget(), button);

            QTest::keyClick(button, static_cast<Qt::Key>(key), modifiers);
            QCOMPARE(clicks.count(), 2);
        }
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void aPasteIntoText1LeavesOutItsLineBreaks_data() {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("LF") << QStringLiteral("ab\ncdefghij\nklm");
        QTest::newRow("CRLF and CR") << QStringLiteral("ab\r\ncdefghij\rklm\r\n");
    }
    // Text1 is one line: a paste goes in at the cursor without its line
    // breaks, the cursor after it, and a roll reads the text as shown.
    void aPasteIntoText1LeavesOutItsLineBreaks() {
        QFETCH(QString, pasted);
        QApplication::clipboard()->setText(pasted);
        Text1()->setText(QStringLiteral("<>"));
        Text1()->setFocus();
        Text1()->setCursorPosition(1);
        QTest::keySequence(Text1(), QKeySequence::Paste);
        QCOMPARE(Text1()->text(), QStringLiteral("<abcdefghijklm>"));
        QCOMPARE(Text1()->cursorPosition(), 14);
        Text1()->setText(QString());
        QTest::keySequence(Text1(), QKeySequence::Paste);
        QTest::mouseClick(Command1(), Qt::LeftButton);
        RuntimeRandom fresh;
        QCOMPARE(Text2()->text(), ToQString(RollRequest(u"abcdefghijklm", DiceKind::OneD6, fresh)));
    }

    // No button is the form's default: Enter in the input box presses none.
    void enterInText1PressesNoButton() {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        Text1()->setFocus();
        QTest::keyClicks(Text1(), QStringLiteral("abcde"));
        std::vector<std::unique_ptr<QSignalSpy>> clicks;
        for (QPushButton *button : {Command1(), Command2(), Command3(), Command4()}) {
            QVERIFY(!button->isDefault() && !button->autoDefault());
            clicks.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
        }
        QTest::keyClick(Text1(), Qt::Key_Return);
        QTest::keyClick(Text1(), Qt::Key_Enter, Qt::KeypadModifier);
        for (const auto &spy : clicks) {
            QCOMPARE(spy->count(), 0);
        }
        QCOMPARE(Text2()->text(), QString());
        QCOMPARE(Text1()->text(), QStringLiteral("abcde"));
        QCOMPARE(QApplication::focusWidget(), Text1());
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void rollButtonsShowTheEngineLine_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("abcde");
        QTest::newRow("hiragana") << QStringLiteral("あいうえおかき");
        QTest::newRow("half-width katakana") << QStringLiteral("ｱｲｳｴｵ");
        QTest::newRow("astral") << QString::fromUcs4(U"\U0001D538\U0001D538\U0001D538");
        QTest::newRow("phrase") << QStringLiteral("ドラゴンの巣 level 3");
    }
    void rollButtonsShowTheEngineLine() {
        QFETCH(QString, text);
        Type(Text1(), text);
        QCOMPARE(Text1()->text(), text);
        for (const auto &[button, kind] : RollButtons()) {
            RuntimeRandom fresh;
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(Text2()->text(), ToQString(RollRequest(ToU16(text), kind, fresh)));
            QCOMPARE(Text1()->text(), text);
        }
        QCOMPARE(Text2()->text().count(QLatin1Char(',')), 19);
    }

    void eachClickReplacesAllOfText2() {
        QTest::mouseClick(Command1(), Qt::LeftButton);
        QCOMPARE(Text2()->text(), ToQString(TooShortMessage));
        QTest::keyClicks(Text1(), QStringLiteral("abcde"));
        QTest::keyClicks(Text2(), QStringLiteral("typed by the user"));
        QTest::mouseClick(Command1(), Qt::LeftButton);
        QCOMPARE(Text2()->text(),
                 QStringLiteral(" 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5"));
        Text1()->setText(QStringLiteral("abc"));
        QTest::mouseClick(Command3(), Qt::LeftButton);
        QCOMPARE(Text2()->text(), ToQString(TooShortMessage));
    }

    void onlyTheFirstFiveUnitsMatter() {
        QTest::keyClicks(Text1(), QStringLiteral("abcde"));
        QTest::mouseClick(Command2(), Qt::LeftButton);
        const QString first = Text2()->text();
        QTest::keyClicks(Text1(), QStringLiteral(" and more"));
        QTest::mouseClick(Command2(), Qt::LeftButton);
        QCOMPARE(Text2()->text(), first);
    }

    void aHandlerLeavesTheFocusWhereItWas() {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        Text1()->setFocus();
        QTest::keyClicks(Text1(), QStringLiteral("abcdef"));
        Command2()->click(); // the button's shortcut path: no mouse press to move focus
        QCOMPARE(QApplication::focusWidget(), Text1());
        QVERIFY(!Text2()->text().isEmpty());
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void everyWayOutEndsTheProgram_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("a click on 終了") << static_cast<int>(WayOut::Click);
        QTest::newRow("keypad Enter on 終了") << static_cast<int>(WayOut::KeypadEnter);
        QTest::newRow("Space on 終了") << static_cast<int>(WayOut::Space);
        QTest::newRow("the window closed") << static_cast<int>(WayOut::Close);
    }
    // The program's event loop ends with status 0, as main runs it.
    void everyWayOutEndsTheProgram() {
        QFETCH(int, way);
        QTimer::singleShot(0, form_.get(), [this, way] {
            switch (static_cast<WayOut>(way)) {
            case WayOut::Click:
                QTest::mouseClick(Command4(), Qt::LeftButton);
                break;
            case WayOut::KeypadEnter:
                QTest::keyClick(Command4(), Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case WayOut::Space:
                QTest::keyClick(Command4(), Qt::Key_Space);
                break;
            case WayOut::Close:
                form_->close();
                break;
            }
        });
        QCOMPARE(ExecWithDeadline(), 0);
    }

    // Without an installed theme icon: the program's own pictures, drawn for 16
    // and 32 pixels.
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void iconIsTheDisc() {
        QTemporaryDir noThemes;
        const auto restore = KeepIconThemes();
        QIcon::setThemeSearchPaths({noThemes.path()});
        const QIcon windowIcon = Form1().windowIcon();
        QCOMPARE(windowIcon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
        const QImage icon = windowIcon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(32, 32));
        const QRgb black = qRgb(0, 0, 0);
        const QRgb white = qRgb(255, 255, 255);
        const auto at = [&](int x, int y) { return icon.pixel(x, y); };
        for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
            QCOMPARE(qAlpha(at(corner.x(), corner.y())), 0); // outside the disc
        }
        QCOMPARE(at(15, 0), black); // outline, top
        QCOMPARE(at(0, 15), black); // outline, left
        QCOMPARE(at(15, 8), white); // inside
        for (int x = 0; x < 32; ++x) {
            QCOMPARE(at(x, 18), black); // the line across
        }
        for (int y = 14; y <= 16; ++y) {
            for (const int x : {2, 3, 28, 29}) {
                QCOMPARE(at(x, y), black); // the marks
            }
            QCOMPARE(at(1, y), white);
            QCOMPARE(at(4, y), white);
            QCOMPARE(at(27, y), white);
        }
        QCOMPARE(at(2, 13), white);
        QCOMPARE(at(2, 17), white);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb pixel = at(x, y);
                QVERIFY(qAlpha(pixel) == 0 || pixel == black || pixel == white);
                QCOMPARE(qAlpha(pixel), qAlpha(at(31 - x, y))); // the disc is symmetric
            }
        }
    }

    // The icon that the package installs in the hicolor theme, in each of its
    // sizes, rather than a blurred scaling of one picture.
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void theIconIsTheInstalledThemes() {
        QTemporaryDir themes;
        QVERIFY(themes.isValid());
        const QDir hicolor(themes.filePath(QStringLiteral("hicolor")));
        const std::array sizes{16, 32, 48, 64, 128, 256};
        const auto colourOf = [](int size) { return QColor::fromHsv(size % 360, 255, 255); };
        QStringList directories;
        QString sections;
        for (const int size : sizes) {
            const QString directory = QStringLiteral("%1x%1/apps").arg(size);
            QVERIFY(hicolor.mkpath(directory));
            QImage picture(size, size, QImage::Format_ARGB32);
            picture.fill(colourOf(size));
            QVERIFY(picture.save(hicolor.filePath(directory + QLatin1Char('/') + DesktopId + ".png")));
            directories << directory;
            sections += QStringLiteral("\n[%1]\nSize=%2\nType=Fixed\n").arg(directory).arg(size);
        }
        QFile index(hicolor.filePath(QStringLiteral("index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(QStringLiteral("[Icon Theme]\nName=Hicolor\nDirectories=%1\n%2")
                        .arg(directories.join(QLatin1Char(',')), sections)
                        .toUtf8());
        index.close();
        const auto restore = KeepIconThemes();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));

        const QIcon icon = Form1().windowIcon();
        for (const int size : sizes) {
            const QImage drawn = icon.pixmap(size).toImage();
            QCOMPARE(drawn.size(), QSize(size, size));
            QCOMPARE(drawn.pixel(size / 2, size / 2), colourOf(size).rgb());
        }
    }

    // Qt's own texts, such as the input box's context menu, in Japanese for a
    // Japanese user.
    void qtsOwnTextsFollowTheLocale() {
        QTranslator *japanese = InstallQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan));
        QVERIFY2(japanese != nullptr, "no qtbase_ja among Qt's translations (package qt6-translations-l10n)");
        const auto remove = qScopeGuard([japanese] {
            QCoreApplication::removeTranslator(japanese);
            delete japanese;
        });
        const std::unique_ptr<QMenu> menu(Text1()->createStandardContextMenu());
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator()) {
                texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
            }
        }
        QCOMPARE(texts, QStringList({QStringLiteral("元に戻す(&U)"), QStringLiteral("やり直す(&R)"),
                                     QStringLiteral("切り取り(&T)"), QStringLiteral("コピー(&C)"),
                                     QStringLiteral("貼り付け(&P)"), QStringLiteral("削除"),
                                     QStringLiteral("すべてを選択")}));
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void qtTranslationIsLookedForOnlyWhereItIs_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("has");
        QTest::newRow("ja_JP: qtbase_ja") << QLocale(QLocale::Japanese, QLocale::Japan) << true;
        QTest::newRow("pt_BR: its own") << QLocale(QLocale::Portuguese, QLocale::Brazil) << true;
        QTest::newRow("pt_PT: not Brazil's") << QLocale(QLocale::Portuguese, QLocale::Portugal) << false;
        QTest::newRow("de_DE: none") << QLocale(QLocale::German, QLocale::Germany) << false;
        QTest::newRow("C") << QLocale::c() << false;
    }
    // A cheap look at the folder decides whether QTranslator searches it.
    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): Qt Test calls its slots on the object
    void qtTranslationIsLookedForOnlyWhereItIs() {
        QFETCH(QLocale, locale);
        QFETCH(bool, has);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char *name : {"qtbase_ja.qm", "qtbase_pt_BR.qm", "qtmultimedia_de.qm"}) {
            QFile file(folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(HasQtTranslation(locale, folder.path()), has);
    }

private:
    enum class WayOut : std::uint8_t { Click, KeypadEnter, Space, Close };

    // Runs the program's event loop as main does, until the program ends it or,
    // failing that, for ten seconds (then the status is DeadlinePassed).
    static int ExecWithDeadline() {
        constexpr int DeadlinePassed = 99;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(DeadlinePassed); });
        deadline.start(10000);
        return QApplication::exec();
    }

    // The table's controls, by name.
    QList<QWidget *> Controls() const {
        QList<QWidget *> controls;
        for (const form::Control &layout : form::Form1Controls) {
            controls << Named<QWidget>(*form_, std::string(layout.Name).c_str());
        }
        return controls;
    }

    // Each roll button with the kind that the table gives it.
    std::vector<std::pair<QPushButton *, DiceKind>> RollButtons() const {
        std::vector<std::pair<QPushButton *, DiceKind>> buttons;
        for (const form::Control &layout : form::Form1Controls) {
            if (layout.OnClick == form::ClickAction::Roll) {
                buttons.emplace_back(Named<QPushButton>(*form_, std::string(layout.Name).c_str()),
                                     layout.Roll);
            }
        }
        return buttons;
    }

    // The controls as a user's tools find them: by name.
    QLabel *Label1() const { return Named<QLabel>(*form_, "Label1"); }
    QLabel *Label2() const { return Named<QLabel>(*form_, "Label2"); }
    QLineEdit *Text1() const { return Named<QLineEdit>(*form_, "Text1"); }
    QLineEdit *Text2() const { return Named<QLineEdit>(*form_, "Text2"); }
    QPushButton *Command1() const { return Named<QPushButton>(*form_, "Command1"); }
    QPushButton *Command2() const { return Named<QPushButton>(*form_, "Command2"); }
    QPushButton *Command3() const { return Named<QPushButton>(*form_, "Command3"); }
    QPushButton *Command4() const { return Named<QPushButton>(*form_, "Command4"); }

    std::unique_ptr<Form1> form_;
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
