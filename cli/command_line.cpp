#include "cli/command_line.h"

#include "cli/roller.h"
#include "cli/shown.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <variant>

namespace textdice {

namespace {

constexpr int FailureStatus = 2; // a usage error, bad input, or a failed read or write

constexpr std::string_view Usage = "usage: textdice-roll [--encoding NAME] KIND [TEXT...]\n"
                                   "       textdice-roll [--encoding NAME] --seed [TEXT...]\n"
                                   "       textdice-roll --help | --version\n";

constexpr std::string_view Help =
    "\n"
    "Rolls twenty dice results from each TEXT, or from each line of standard input\n"
    "when no TEXT is given, and prints one line for each: the line that the window\n"
    "shows for that text. KIND is 1D6, 2D6 or 1D10, in either case. The first five\n"
    "characters of a text decide its results: the same text always gives the same\n"
    "line. A text shorter than five characters gets the too-short message.\n"
    "\n"
    "Options come first; the first argument that is not an option ends them, and\n"
    "every argument after KIND is a TEXT, whatever it begins with (a TEXT spelt as\n"
    "an option gets a warning). -- ends the options too, for a first TEXT that\n"
    "begins with - when there is no KIND:\n"
#ifdef _WIN32
    "textdice-roll --seed -- \"-_-;;\"\n" // the command prompt keeps single quotes
#else
    "textdice-roll --seed -- '-_-;;'\n"
#endif
    "A lone - is a TEXT like any other, not standard input.\n"
    "\n"
    "  --seed           print each text's seed (-495 to 495) instead of rolling\n"
    "  --encoding NAME  read standard input in NAME: UTF-8 (the default), UTF-16LE,\n"
    "                   UTF-16BE, UTF-16, UCS-2LE, UCS-2BE, CP932 (Shift_JIS),\n"
#ifdef _WIN32
    "                   EUC-JP, or another name that Windows knows, such as\n"
    "                   ISO-8859-1, or CPnnnn for code page nnnn\n"
#else
    "                   EUC-JP, or another name that the system's converter knows\n"
    "                   (iconv -l)\n"
#endif
    "  --help           print this help\n"
    "  --version        print the version\n"
    "\n"
    "Standard input: lines end at LF, and a CR before it is dropped. Without\n"
    "--encoding, a byte order mark at the start chooses UTF-8, UTF-16LE or UTF-16BE;\n"
#ifdef _WIN32
    "UTF-32 is refused (save it as UTF-8 first). A line that is not valid in the\n"
#else
    "UTF-32 is refused (convert it with iconv). A line that is not valid in the\n"
#endif
    "encoding gets an empty output line and a message on standard error, so output\n"
    "stays line for line with input; when both go to one file or pipe (2>&1), each\n"
    "message follows its line's answer. Lines may be of any length. Output is UTF-8;\n"
    "TEXT arguments are read as UTF-8.\n"
    "\n"
    "Exit status: 0 every text rolled; 1 a text was too short; 2 a text or line was\n"
    "not valid, a usage error, or standard input or output failed.\n";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// The kind whose caption is name, letters in either case ("1d6" is 1D6).
std::optional<DiceKind> DiceKindFromName(std::string_view name) {
    const auto *info = std::ranges::find_if(
        DiceKinds, [name](const DiceKindInfo &kind) { return EqualsIgnoringCase(kind.Caption, name); });
    return info != DiceKinds.end() ? std::optional(info->Kind) : std::nullopt;
}

// Whether a text is spelt as one of the options (or is --): a script author
// who put it after KIND meant an option, though it is rolled as a text.
bool LooksLikeAnOption(std::string_view text) {
    return text == "--" || text == "--seed" || text == "--help" || text == "--version" ||
           text == "--encoding" || text.starts_with("--encoding=");
}

struct Options {
    bool seed = false;
    InputEncoding encoding;
    std::optional<DiceKind> kind;
    std::span<const std::string> texts;
    std::size_t firstText = 0; // texts[0] is this argument, counted from 1
};

enum class Request : std::uint8_t { Help, Version };

struct UsageError {
    // cppcheck-suppress unusedStructMember ; read through std::get_if
    std::string message;
};

std::variant<Options, Request, UsageError> ParseArguments(std::span<const std::string> arguments) {
    Options options;
    std::size_t next = 0;
    while (next < arguments.size()) {
        const std::string_view argument = arguments[next];
        if (argument == "--") {
            ++next;
            break;
        }
        if (argument == "--help") {
            return Request::Help;
        }
        if (argument == "--version") {
            return Request::Version;
        }
        if (argument == "--seed") {
            options.seed = true;
            ++next;
            continue;
        }
        std::optional<std::string_view> name;
        if (argument == "--encoding") {
            if (next + 1 == arguments.size()) {
                return UsageError{"--encoding needs a NAME"};
            }
            name = arguments[next + 1];
            next += 2;
        } else if (argument.starts_with("--encoding=")) {
            name = argument.substr(argument.find('=') + 1);
            ++next;
        }
        if (name) {
            std::string whyNot;
            auto encoding = InputEncoding::FromName(*name, whyNot);
            if (!encoding) {
                return UsageError{"encoding '" + Shown(*name) + "': " + whyNot};
            }
            options.encoding = *encoding;
            continue;
        }
        if (argument.size() > 1 && argument.front() == '-') {
            return UsageError{"unknown option '" + Shown(argument) +
                              "' (put -- before a text that begins with -)"};
        }
        break; // the first argument that is not an option
    }
    if (!options.seed) {
        if (next == arguments.size()) {
            return UsageError{"missing KIND (1D6, 2D6 or 1D10)"};
        }
        options.kind = DiceKindFromName(arguments[next]);
        if (!options.kind) {
            return UsageError{"unknown kind '" + Shown(arguments[next]) + "' (use 1D6, 2D6 or 1D10)"};
        }
        ++next;
    }
    options.texts = arguments.subspan(next);
    options.firstText = next + 1;
    return options;
}

// --help and --version: the text, and whether it could be written.
int Print(ByteOutput &out, ByteOutput &err, std::string_view text) {
    if (const std::error_code error = out.Write(text)) {
        static_cast<void>(err.Write(
            std::string("textdice-roll: cannot write the results: ").append(error.message()).append("\n")));
        return FailureStatus;
    }
    return 0;
}

} // namespace

int RunCommandLine(std::span<const std::string> arguments, ByteInput &in, ByteOutput &out, ByteOutput &err,
                   MessageOrder order) {
    const auto parsed = ParseArguments(arguments);
    if (const auto *request = std::get_if<Request>(&parsed)) {
        return *request == Request::Help ? Print(out, err, std::string(Usage).append(Help))
                                         : Print(out, err, "textdice-roll " TEXTDICE_VERSION "\n");
    }
    if (const auto *error = std::get_if<UsageError>(&parsed)) {
        static_cast<void>(err.Write(std::string("textdice-roll: ")
                                        .append(error->message)
                                        .append("\nTry 'textdice-roll --help' for more.\n")));
        return FailureStatus;
    }
    const auto &options = std::get<Options>(parsed);
    Roller roller(options.kind, out, err, order);
    if (options.texts.empty()) {
        roller.RollLines(in, options.encoding);
        return roller.ExitStatus();
    }
    for (std::size_t i = 0; i < options.texts.size(); ++i) {
        const std::string &text = options.texts[i];
        const std::size_t argument = options.firstText + i;
        roller.RollArgument(text, argument);
        if (LooksLikeAnOption(text)) {
            roller.Report("warning: argument " + std::to_string(argument) + " '" + Shown(text) +
                          "' was rolled as a text; options go before " +
                          (options.kind ? "KIND" : "the texts"));
        }
    }
    roller.Finish();
    return roller.ExitStatus();
}

int RunOnStandardStreams(std::span<const std::string> arguments) {
    try {
        FileInput in(0);
        FileOutput out(1);
        FileOutput err(2);
        const MessageOrder order = out.SameFileAs(err) ? MessageOrder::AfterItsAnswer : MessageOrder::Batched;
        return RunCommandLine(arguments, in, out, err, order);
    } catch (const std::bad_alloc &) {
        // Memory does not grow with the input: only a machine that is out of
        // it altogether gets here.
        FileOutput(2).Write("textdice-roll: out of memory\n");
        return 2;
    }
}

} // namespace textdice
