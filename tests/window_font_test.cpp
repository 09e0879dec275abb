// The window on a system that lacks its face and every substitute: run with a
// private font configuration (FONTCONFIG_FILE) and, in TEXTDICE_STAND_IN, the
// family that should stand in, or nothing when the configuration has no face
// with Japanese glyphs.
#include "engine/roll_list.h"
#include "ui/qt/main_window.h"

#include <QFontDatabase>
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

private:
    const QString standIn_ = qEnvironmentVariable("TEXTDICE_STAND_IN");
    QString stderr_;
};

QTEST_MAIN(WindowFontTest)
#include "window_font_test.moc"
