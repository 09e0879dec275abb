// textdice: the window. Its own options, --help and --version, are answered
// before Qt starts, so they need no display; Qt's options are passed on.
#include "ui/qt/main_window.h"

#include <QApplication>
#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

constexpr int FailureStatus = 1;

constexpr std::string_view Help =
    "usage: textdice [Qt option...]\n"
    "       textdice --help | --version\n"
    "\n"
    "Opens the window \"ポルメナ\": type any text, press 1D6, 2D6 or 1D10, and it\n"
    "shows twenty results of that roll. The first five characters of the text\n"
    "decide them: the same text always gives the same results. textdice-roll(1)\n"
    "gives them on the command line.\n"
    "\n"
    "  --help     print this help\n"
    "  --version  print the version\n"
    "\n"
    "Every option that Qt programs take is accepted, such as -platform NAME.\n";

// Writes text to stdout; the exit status.
int Print(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fputs("textdice: cannot write to standard output\n", stderr);
        return FailureStatus;
    }
    return 0;
}

// The window system that Qt will use is named, or there is one to connect to.
bool DisplayNamed(int argc, char **argv) {
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "-platform") {
            return true;
        }
    }
    return false;
}

// What Qt says while it connects to the display, held back: if it cannot, it
// would print several lines and abort, where one line and a plain failure
// say enough.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): a message handler has no state of its own
QList<QByteArray> startupMessages;
QString startupCause; // the first thing said: the display that did not answer, or the missing plugin
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void HoldStartupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtFatalMsg) {
        startupMessages << qFormatLogMessage(type, context, message).toLocal8Bit();
        if (startupCause.isEmpty()) {
            startupCause = message;
        }
        return;
    }
    // The fatal message itself only adds that no platform could start.
    const QString cause = startupCause.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : startupCause;
    std::fprintf(stderr, "textdice: cannot open the window: %s\n", qPrintable(cause));
    std::fflush(stderr);
    std::_Exit(FailureStatus); // Qt is half started: nothing to clean up
}

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--help") {
            return Print(Help);
        }
        if (argument == "--version") {
            return Print("textdice " TEXTDICE_VERSION "\n");
        }
    }
    if (!DisplayNamed(argc, argv)) {
        std::fputs("textdice: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n",
                   stderr);
        return FailureStatus;
    }

    const QtMessageHandler previous = qInstallMessageHandler(HoldStartupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const QByteArray &message : std::as_const(startupMessages)) {
        std::fprintf(stderr, "%s\n", message.constData());
    }
    startupMessages.clear();

    QApplication::setApplicationName(QStringLiteral("textdice"));
    QApplication::setApplicationVersion(QStringLiteral(TEXTDICE_VERSION));
    QApplication::setDesktopFileName(textdice::ui::DesktopId);
    textdice::ui::InstallQtTranslations();
    textdice::ui::Form1 form;
    form.show();
    return QApplication::exec();
}
