// textdice: the window. Its own options, -h/--help and -V/--version, are
// answered before Qt starts, so they need no display; Qt's options are passed
// on, and anything else is a usage error, as textdice-roll has them.
#include "cli/command_line.h"
#include "cli/shown.h"
#include "ui/qt/main_window.h"

#include <QApplication>
#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr int FailureStatus = 1;
constexpr int UsageStatus = 2; // as textdice-roll's usage errors

// The kinds of the buttons come from the engine's table, on a line of their
// own, so that no kind added reflows the text.
std::string HelpText() {
    return "usage: textdice [Qt option...]\n"
           "       textdice -h | --help | -V | --version\n"
           "\n"
           "Opens the window \"ポルメナ\": type any text, press a button, and it shows\n"
           "twenty results of that roll. The first five characters of the text decide\n"
           "them: the same text always gives the same results. textdice-roll(1) gives\n"
           "them on the command line.\n"
           "\n"
           "The buttons roll " +
           textdice::KindNames() +
           ".\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "  -V, --version  print the version and exit\n"
           "\n"
           "Every option that Qt programs take is accepted, such as -platform NAME\n"
           "or -style NAME; any other argument is a usage error.\n"
           "\n"
           "Exit status: 0 the window was closed; 1 no window could be opened; 2 a usage\n"
           "error.\n";
}

// Writes text to stdout; the exit status.
int Print(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fputs("textdice: cannot write to standard output\n", stderr);
        return FailureStatus;
    }
    return 0;
}

// An argument that is neither the window's option nor Qt's, as textdice-roll
// reports one.
int UsageError(std::string_view argument) {
    const std::string shown = textdice::Shown(argument);
    if (argument.size() > 1 && argument.front() == '-') {
        std::fprintf(stderr, "textdice: unknown option '%s'\n", shown.c_str());
    } else {
        std::fprintf(stderr, "textdice: unexpected argument '%s' (the window takes no text)\n",
                     shown.c_str());
    }
    std::fputs("Try 'textdice --help' for more.\n", stderr);
    return UsageStatus;
}

// The options that Qt takes out of the command line (QGuiApplication's,
// QApplication's and the X11 platform's), without their leading dash: Qt
// reads -name and --name alike. Some are the platform's alone (-geometry,
// -display): Qt leaves them where another platform runs, and they are usage
// errors then.
struct QtOption {
    std::string_view Name;
    bool TakesValue;
};
constexpr std::array<QtOption, 22> QtOptions{{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowtitle", true},
    {"qwindowicon", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false},
    {"nograb", false},
    {"dograb", false},
}};

// Whether an argument is a Qt option, and then whether the next argument is
// its value (-style NAME, but -style=NAME).
std::optional<bool> QtOptionTakesNext(std::string_view argument) {
    if (!argument.starts_with('-')) {
        return std::nullopt;
    }
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    for (const QtOption &option : QtOptions) {
        if (argument == option.Name) {
            return option.TakesValue;
        }
        if (option.TakesValue && argument.starts_with(option.Name) &&
            argument.substr(option.Name.size()).starts_with('=')) {
            return false;
        }
    }
    return std::nullopt;
}

enum class Request : std::uint8_t { Window, Help, Version, Usage };

// The first argument that asks for something of its own, in order: Qt's
// options and their values are passed over, so that -style -h is no request
// for help; an argument of no one's is a usage error. Nothing here needs a
// display.
std::pair<Request, int> FirstRequest(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "-h" || argument == "--help") {
            return {Request::Help, i};
        }
        if (argument == "-V" || argument == "--version") {
            return {Request::Version, i};
        }
        const std::optional<bool> takesNext = QtOptionTakesNext(argument);
        if (!takesNext) {
            return {Request::Usage, i};
        }
        if (*takesNext) {
            ++i;
        }
    }
    return {Request::Window, 0};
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
        std::string_view argument(argv[i]);
        argument.remove_prefix(argument.starts_with("--") ? 1 : 0);
        if (argument == "-platform" || argument == "-display") {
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
    switch (const auto [request, at] = FirstRequest(argc, argv); request) {
    case Request::Help:
        return Print(HelpText());
    case Request::Version:
        return Print("textdice " TEXTDICE_VERSION "\n");
    case Request::Usage:
        return UsageError(argv[at]);
    case Request::Window:
        break;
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
    // What Qt left is an option of another platform's than the one started.
    if (argc > 1) {
        return UsageError(argv[1]);
    }

    QApplication::setApplicationName(QStringLiteral("textdice"));
    QApplication::setApplicationVersion(QStringLiteral(TEXTDICE_VERSION));
    QApplication::setDesktopFileName(textdice::ui::DesktopId);
    textdice::ui::InstallQtTranslations();
    textdice::ui::Form1 form;
    form.show();
    return QApplication::exec();
}
