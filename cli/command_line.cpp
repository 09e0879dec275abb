/*
 * Parses textdice-roll's arguments and runs them. ParseArguments reads options from
 * CommandLineOptions until a non-option or --, then takes KIND unless --seed was given, and leaves
 * the rest as texts. RunCommandLine answers --help or --version with text built from the same
 * option table, or hands the texts (or standard input's lines when there are none) to a Roller and
 * returns its exit status. RunOnStandardStreams binds descriptors 0, 1 and 2 and picks the message
 * order by whether output and error share one file.
 */
#include "cli/command_line.h"

#include "cli/roller.h"
#include "cli/shown.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <utility>

namespace textdice {

namespace {

// Also returned by RunOnStandardStreams when memory runs out.
constexpr int FailureStatus = 2; // a usage error, bad input, or a failed read or write

// The options' summaries start in this column of --help, which fits 79.
constexpr std::size_t HelpColumn = 23;
// Both limits are checked at compile time by the static_asserts below.
constexpr std::size_t HelpWidth = 79;

// --help's lines after the offered encodings, written whole for each system.
#ifdef _WIN32
constexpr std::string_view WindowsHelp = "/?"; // the command prompt's habit
// Each entry is one whole help line, indented to HelpColumn by EncodingList.
constexpr std::array<std::string_view, 2> OtherEncodings{
    "ISO-2022-JP, ISO-8859-n, GBK, BIG5, EUC-KR, KOI8-R,", "or CPnnnn for code page nnnn"};
#else
constexpr std::array<std::string_view, 1> OtherEncodings{"or another name that iconv knows (iconv -l)"};
#endif

// The longest of names, in characters.
template <std::size_t N> constexpr std::size_t Longest(const std::array<std::string_view, N> &names) {
    // Sizes are in bytes, which matches characters only for ASCII names.
    std::size_t longest = 0;
    for (const std::string_view name : names) {
        longest = std::max(longest, name.size());
    }
    return longest;
}
// Each system line, after the 23-column indent, must end by column 79.
static_assert(HelpColumn + Longest(OtherEncodings) <= HelpWidth);

// The offered encodings in help lines of EncodingsPerLine names each.
constexpr std::size_t EncodingsPerLine = 5;
// Each name takes at most its length plus 2: a comma after it and a space or the indent before it.
static_assert(HelpColumn + EncodingsPerLine * (Longest(OfferedEncodings) + 2) <= HelpWidth);

// Builds the three usage lines from the option table: one with KIND, one with the option that
// replaces KIND, and one with the stand-alone requests.
std::string UsageText() {
    std::string modifiers;
    std::string instead;
    std::string requests;
    for (const OptionInfo &option : CommandLineOptions) {
        switch (option.Role) {
        case OptionRole::Modifier:
            // A modifier with an argument shows as "[NAME ARG] "; the trailing space separates it
            // from the next.
            modifiers.append("[").append(option.Name);
            if (!option.Argument.empty()) {
                modifiers.append(" ").append(option.Argument);
            }
            modifiers.append("] ");
            break;
        case OptionRole::InsteadOfKind:
            // Assigned, not appended: if several options had this role, only the last would show.
            instead = option.Name;
            break;
        case OptionRole::Request:
            // Requests named A and B give "A | B".
            requests.append(requests.empty() ? "" : " | ").append(option.Name);
            break;
        }
    }
    return "usage: textdice-roll " + modifiers + "KIND [TEXT...]\n" + "       textdice-roll " + modifiers +
           instead + " [TEXT...]\n" + "       textdice-roll " + requests + "\n";
}

// The names that --encoding takes, under its summary: the offered ones,
// then the system's.
std::string EncodingList() {
    const std::string indent(HelpColumn, ' ');
    std::string list;
    for (std::size_t i = 0; i < OfferedEncodings.size(); ++i) {
        // With five per line, names 0 and 5 start a new indented line and names 1 to 4 follow a
        // space; every name, the last included, ends with a comma.
        list.append(i % EncodingsPerLine == 0 ? "\n" + indent : " ")
            .append(OfferedEncodings.at(i))
            .append(",");
    }
    for (const std::string_view line : OtherEncodings) {
        list.append("\n").append(indent).append(line);
    }
    return list;
}

// The option list of --help: "  -h, --help         print this help".
std::string OptionList() {
    std::string list;
    for (const OptionInfo &option : CommandLineOptions) {
        std::string names = "  ";
        // Options without a short form get four spaces so that the long names line up.
        names.append(option.Short.empty() ? "    " : std::string(option.Short).append(", "))
            .append(option.Name);
        if (!option.Argument.empty()) {
            names.append(" ").append(option.Argument);
        }
        // "  -h, --help" is 12 characters, so 11 spaces pad it to column 23; a names part of 23 or
        // more still gets one space, because the subtraction is clamped to HelpColumn - 1.
        list.append(names)
            .append(HelpColumn - std::min(HelpColumn - 1, names.size()), ' ')
            .append(option.Summary);
        // Only --encoding has its accepted names listed beneath its summary.
        if (option.Id == OptionId::Encoding) {
            list.append(":").append(EncodingList());
        }
        list.push_back('\n');
    }
    return list;
}

// KIND names and option lines are inserted from the same tables that the parser uses, so help and
// parsing agree.
std::string HelpText() {
    return UsageText() +
           "\n"
           "Rolls twenty dice results from each TEXT, or from each line of standard input\n"
           "when no TEXT is given, and prints one line for each: the line that the window\n"
           "shows for that text. The first five characters of a text decide its results:\n"
           "the same text always gives the same line. A text shorter than five characters\n"
           "gets the too-short message.\n"
           "\n"
           "KIND is " +
           KindNames() +
           ", letters in either case.\n"
           "\n"
           "Options come first; the first argument that is not an option ends them, and\n"
           "every argument after KIND is a TEXT, whatever it begins with (a TEXT spelt as\n"
           "an option gets a warning). -- ends the options too, before or right after\n"
           "KIND, or before a first TEXT that begins with - when there is no KIND:\n"
#ifdef _WIN32
           "textdice-roll --seed -- \"-_-;;\"\n" // the command prompt keeps single quotes
#else
           "textdice-roll --seed -- '-_-;;'\n"
#endif
           "A lone - is a TEXT like any other, not standard input.\n"
           "\n" +
           OptionList() +
           "\n"
           "Standard input: lines end at LF; a CR before it, or at the very end of the\n"
           "input, is dropped. Without --encoding, a byte order mark at the start chooses\n"
           "UTF-8, UTF-16LE or UTF-16BE; UTF-16 named without a mark is read big-endian.\n"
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
}

// As GNU programs print it.
constexpr std::string_view VersionText =
    "textdice-roll (textdice) " TEXTDICE_VERSION "\n"
    "Copyright (C) 2026 the textdice authors\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Folds only ASCII letters; other bytes must match exactly.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    // The four-iterator form returns false when the lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// The kind whose caption is name, letters in either case (a "d" for "D").
std::optional<DiceKind> DiceKindFromName(std::string_view name) {
    const auto *info = std::find_if(DiceKinds.begin(), DiceKinds.end(), [name](const DiceKindInfo &kind) {
        return EqualsIgnoringCase(kind.Caption, name);
    });
    // Reports no kind for an unknown name, so the caller can produce the usage error.
    return info != DiceKinds.end() ? std::optional(info->Kind) : std::nullopt;
}

// The option that an argument spells, with the value of --name=VALUE.
struct SpeltOption {
    // Null when the argument spells no option.
    const OptionInfo *option = nullptr;
    // Set only for the --name=VALUE form; a separate next argument is taken by the parser.
    std::optional<std::string_view> value;
};

SpeltOption OptionSpeltAs(std::string_view argument) {
#ifdef _WIN32
    if (argument == WindowsHelp) {
        return {&*std::find_if(CommandLineOptions.begin(), CommandLineOptions.end(),
                               [](const OptionInfo &option) { return option.Id == OptionId::Help; }),
                std::nullopt};
    }
#endif
    for (const OptionInfo &option : CommandLineOptions) {
        // Exact matches of the long or short name come first, so "-h" never gets a value.
        if (argument == option.Name || (!option.Short.empty() && argument == option.Short)) {
            return {&option, std::nullopt};
        }
        // "--encoding=UTF-8" matches the name "--encoding" followed by '=', giving the value
        // "UTF-8"; only options that take an argument accept this form.
        if (!option.Argument.empty() && argument.starts_with(option.Name) &&
            argument.substr(option.Name.size()).starts_with('=')) {
            return {&option, argument.substr(option.Name.size() + 1)};
        }
    }
    return {};
}

// Help and Version end parsing at once; Roll is the default.
enum class Request : std::uint8_t { Roll, Help, Version };

struct Options {
    Request request = Request::Roll;
    bool seed = false;
    AnswerForm form = AnswerForm::Plain;
    // Left default-constructed when --encoding is not given.
    InputEncoding encoding;
    std::optional<DiceKind> kind;
    std::span<const std::string> texts;
    std::size_t firstText = 0; // texts[0] is this argument, counted from 1
    bool ended = false;        // an explicit -- ended the options: no text is taken for one
};

// The options; nothing, with the reason in whyNot, for a usage error.
std::optional<Options> ParseArguments(std::span<const std::string> arguments, std::string &whyNot) {
    // The lambda returns nullopt_t, which converts to the function's empty optional.
    Options options;
    const auto usageError = [&whyNot](std::string message) {
        whyNot = std::move(message);
        return std::nullopt;
    };
    std::size_t next = 0;
    while (next < arguments.size()) {
        const std::string_view argument = arguments[next];
        // An explicit -- ends the options, and the next argument is taken as KIND, or as the first
        // text under --seed.
        if (argument == "--") {
            options.ended = true;
            ++next;
            break;
        }
        const SpeltOption spelt = OptionSpeltAs(argument);
        if (spelt.option == nullptr) {
            // A lone "-" is not an option: it ends the options as a KIND or a text.
            if (argument.size() > 1 && argument.front() == '-') {
                return usageError("unknown option '" + Shown(argument) +
                                  "' (put -- before a text that begins with -)");
            }
            // Leaves next at this argument, which becomes KIND or the first text.
            break; // the first argument that is not an option
        }
        ++next;
        std::optional<std::string_view> value = spelt.value;
        if (!spelt.option->Argument.empty() && !value) {
            if (next == arguments.size()) {
                return usageError(std::string(spelt.option->Name) + " needs a " +
                                  std::string(spelt.option->Argument));
            }
            // The following argument is taken whole, even when it begins with "-".
            value = arguments[next++];
        }
        switch (spelt.option->Id) {
        case OptionId::Help:
            options.request = Request::Help;
            // Returns without checking later arguments, so "--help --bogus" still prints the help.
            return options;
        case OptionId::Version:
            options.request = Request::Version;
            return options;
        case OptionId::Seed:
            options.seed = true;
            break;
        case OptionId::Json:
            options.form = AnswerForm::Json;
            break;
        case OptionId::Encoding: {
            // FromName fills whyNot with its reason, which is then folded into the usage message.
            auto encoding = InputEncoding::FromName(*value, whyNot);
            if (!encoding) {
                return usageError("encoding '" + Shown(*value) + "': " + whyNot);
            }
            options.encoding = *encoding;
            break;
        }
        }
    }
    // --seed rolls without a kind, so the first remaining argument is already a text.
    if (!options.seed) {
        if (next == arguments.size()) {
            return usageError("missing KIND (" + KindNames() + ")");
        }
        options.kind = DiceKindFromName(arguments[next]);
        if (!options.kind) {
            return usageError("unknown kind '" + Shown(arguments[next]) + "' (use " + KindNames() + ")");
        }
        ++next;
        // The GNU habit: KIND -- TEXT...
        if (!options.ended && next < arguments.size() && arguments[next] == "--") {
            options.ended = true;
            ++next;
        }
    }
    options.texts = arguments.subspan(next);
    // With "--json D hello", the kind is at index 1, next becomes 2, and "hello" is reported as
    // argument 3.
    options.firstText = next + 1;
    return options;
}

// --help and --version: the text, and whether it could be written.
int Print(ByteOutput &out, ByteOutput &err, std::string_view text) {
    // A failure to write the error message as well is ignored; the status still reports the
    // failure.
    if (const std::error_code error = out.Write(text)) {
        static_cast<void>(err.Write(
            std::string("textdice-roll: cannot write the results: ").append(error.message()).append("\n")));
        return FailureStatus;
    }
    return 0;
}

} // namespace

// For captions A, B and C this gives "A, B or C"; for two it gives "A or B", and for one just "A".
std::string KindNames() {
    std::string names;
    for (std::size_t i = 0; i < DiceKinds.size(); ++i) {
        // The first name gets no separator, the last gets " or ", and those between get ", ".
        names.append(i == 0 ? "" : i + 1 == DiceKinds.size() ? " or " : ", ").append(DiceKinds[i].Caption);
    }
    return names;
}

int RunCommandLine(std::span<const std::string> arguments, ByteInput &in, ByteOutput &out, ByteOutput &err,
                   MessageOrder order) {
    std::string whyNot;
    const auto parsed = ParseArguments(arguments, whyNot);
    if (!parsed) {
        static_cast<void>(err.Write(std::string("textdice-roll: ")
                                        .append(whyNot)
                                        .append("\nTry 'textdice-roll --help' for more.\n")));
        return FailureStatus;
    }
    const Options &options = *parsed;
    // Help and version never create a Roller, so the texts are not rolled.
    if (options.request != Request::Roll) {
        return options.request == Request::Help ? Print(out, err, HelpText()) : Print(out, err, VersionText);
    }
    Roller roller(options.kind, out, err, order, options.form);
    // With no texts, standard input's lines are rolled, decoded with the chosen encoding.
    if (options.texts.empty()) {
        roller.RollLines(in, options.encoding);
        return roller.ExitStatus();
    }
    for (std::size_t i = 0; i < options.texts.size(); ++i) {
        const std::string &text = options.texts[i];
        const std::size_t argument = options.firstText + i;
        roller.RollArgument(text, argument);
        // The warning comes after the roll, so that it follows its own answer; an explicit --
        // silences it because the user has marked the texts.
        if (!options.ended && (text == "--" || OptionSpeltAs(text).option != nullptr)) {
            roller.Report("warning: argument " + std::to_string(argument) + " '" + Shown(text) +
                          "' was rolled as a text; options go before " +
                          (options.kind ? "KIND" : "the texts"));
        }
    }
    // Only the argument path calls Finish here; the standard input path goes straight to the
    // status.
    roller.Finish();
    return roller.ExitStatus();
}

int RunOnStandardStreams(std::span<const std::string> arguments) {
    try {
        FileInput in(0);
        FileOutput out(1);
        FileOutput err(2);
        // When output and error are one file (as after 2>&1), each message is written right after
        // its answer so that the order stays readable.
        const MessageOrder order = out.SameFileAs(err) ? MessageOrder::AfterItsAnswer : MessageOrder::Batched;
        return RunCommandLine(arguments, in, out, err, order);
    } catch (const std::bad_alloc &) {
        // Memory does not grow with the input: only a machine that is out of
        // it altogether gets here.
        FileOutput(2).Write("textdice-roll: out of memory\n");
        // The same value as FailureStatus.
        return 2;
    }
}

} // namespace textdice
