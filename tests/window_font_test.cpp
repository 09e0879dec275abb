// The window on a system that lacks its face and every substitute: run with a
// private font configuration (FONTCONFIG_FILE) and, in TEXTDICE_STAND_IN, the
// family that should stand in, or nothing when the configuration has no face
// with Japanese glyphs.
#include "engine/roll_list.h"
#include "ui/qt/main_window.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QRawFont>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace textdice;
using namespace textdice::ui;

namespace {

QString ToQString(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// Every text the window shows.
QString WindowTexts() {
    QString texts = ToQString(TooShortMessage) + ToQString(form::Form1Caption);
    for (const form::Control &control : form::Form1Controls) {
        texts += ToQString(control.Caption);
    }
    return texts;
}

} // namespace

class WindowFontTest : public QObject {
    Q_OBJECT

private slots:
    // Opens the window (twice) and keeps what it wrote to stderr: the first
    // look at the controls' font in this process happens here.
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("FONTCONFIG_FILE") &&
                     qEnvironmentVariableIsSet("TEXTDICE_STAND_IN"),
                 "run through CTest, which sets the font configuration");
        QVERIFY(!QFontDatabase::hasFamily(ToQString(form::Form1Font.Face)));
        QTemporaryFile capture;
        QVERIFY(capture.open());
        std::fflush(stderr);
        const int savedStderr = dup(STDERR_FILENO);
        dup2(capture.handle(), STDERR_FILENO);
        bool exposed = false;
        {
            Form1 first;
            first.show();
            exposed = QTest::qWaitForWindowExposed(&first);
            Form1 second;
            second.show();
            exposed = exposed && QTest::qWaitForWindowExposed(&second);
        }
        std::fflush(stderr);
        dup2(savedStderr, STDERR_FILENO);
        close(savedStderr);
        capture.seek(0);
        stderr_ = QString::fromUtf8(capture.readAll());
        QVERIFY2(exposed, "the window did not open");
    }

    // One line, however many windows, naming the package that has the face.
    void oneLineOnStderrNamesThePackage() {
        QCOMPARE(stderr_.count(QLatin1Char('\n')), 1);
        QVERIFY2(stderr_.endsWith(QLatin1Char('\n')), qPrintable(stderr_));
        QVERIFY2(stderr_.contains(QStringLiteral("fonts-ipafont-gothic")), qPrintable(stderr_));
        if (!standIn_.isEmpty()) {
            QVERIFY2(stderr_.contains(standIn_), qPrintable(stderr_));
        }
    }

    void aFaceWithJapaneseGlyphsStandsIn() {
        if (standIn_.isEmpty()) {
            QCOMPARE(AnyJapaneseFamily(), QString());
            QCOMPARE(ControlFont().family(), ToQString(form::Form1Font.Face)); // Qt's own fallback
            return;
        }
        QCOMPARE(ControlFont().family(), standIn_);
        const QRawFont face = QRawFont::fromFont(ControlFont());
        QCOMPARE(face.familyName(), standIn_);
        for (const char32_t ch : WindowTexts().toUcs4()) {
            QVERIFY2(face.supportsCharacter(ch),
                     qPrintable(QStringLiteral("U+%1").arg(ch, 4, 16, QLatin1Char('0'))));
        }
    }

    // Without Japanese glyphs the captions are rows of boxes, and a menu launch
    // shows no stderr: the window names the package too, whole, in characters
    // that the system draws, in a strip above the form, which keeps its layout.
    // With a stand-in the window is the form alone.
    void theWindowNamesThePackageWhenNothingDrawsJapanese() {
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(JapaneseFontMissing(), standIn_.isEmpty());
        const auto *hint = form.findChild<QLabel *>(QStringLiteral("FontHint"));
        const form::PixelRect client = form::ClientRect();
        const int top = hint != nullptr ? hint->height() : 0;
        if (standIn_.isEmpty()) {
            QVERIFY(hint != nullptr);
            QVERIFY(hint->isVisible());
            QVERIFY2(hint->text().contains(QStringLiteral("fonts-ipafont-gothic")), qPrintable(hint->text()));
            const QFontMetrics metrics(hint->font());
            for (const char32_t ch : hint->text().toUcs4()) {
                QVERIFY2(metrics.inFontUcs4(ch),
                         qPrintable(QStringLiteral("U+%1").arg(ch, 4, 16, QLatin1Char('0'))));
            }
            QCOMPARE(hint->geometry(), QRect(0, 0, client.Width, top));
            QVERIFY(hint->heightForWidth(client.Width) <= top);
        } else {
            QCOMPARE(hint, nullptr);
        }
        QCOMPARE(form.size(), QSize(client.Width, top + client.Height));
        for (const form::Control &layout : form::Form1Controls) {
            const auto *control = form.findChild<QWidget *>(
                QString::fromLatin1(layout.Name.data(), static_cast<qsizetype>(layout.Name.size())));
            QVERIFY(control != nullptr);
            const form::PixelRect rect = form::PixelRectOf(layout);
            QCOMPARE(control->geometry(), QRect(rect.Left, top + rect.Top, rect.Width, rect.Height));
        }
    }

private:
    const QString standIn_ = qEnvironmentVariable("TEXTDICE_STAND_IN");
    QString stderr_;
};

QTEST_MAIN(WindowFontTest)
#include "window_font_test.moc"
