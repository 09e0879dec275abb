// textdice_surfaces: fills a template with what the engine's kinds and the
// roller's option and encoding tables say, so that the manual pages, the shell
// completions, the desktop entry, the metainfo and the npm declarations list
// what the programs take, and a new kind is one line in the kinds table.
//
// Usage: textdice_surfaces TEMPLATE OUTPUT [NAME=VALUE...]
//
// Each @NAME@ that the generator knows (or that a NAME=VALUE gives) is
// replaced; any other @...@ is left as it is (JSDoc's @throws, news.cmake's
// @RELEASES@). A placeholder alone on its line gives each line of a value of
// several lines that line's indentation.
#include "cli/command_line.h"
#include "cli/decoder.h"
#include "engine/roll_list.h"
#include "runtime/runtime_services.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using textdice::CommandLineOptions;
using textdice::DiceKindInfo;
using textdice::DiceKinds;
using textdice::OptionInfo;
using textdice::OptionRole;

constexpr std::array<std::string_view, 21> NumberWords{
    "zero",     "one",     "two",     "three",     "four",     "five",     "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};

std::string Spelt(int number) {
    return number >= 0 && static_cast<std::size_t>(number) < NumberWords.size()
               ? std::string(NumberWords.at(static_cast<std::size_t>(number)))
               : std::to_string(number);
}

// "one six-sided die", "the sum of two six-sided dice".
std::string Spoken(const DiceKindInfo &kind) {
    const std::string die = Spelt(kind.FaceCount) + "-sided";
    return kind.DicePerResult == 1 ? "one " + die + " die"
                                   : "the sum of " + Spelt(kind.DicePerResult) + " " + die + " dice";
}

// "1 to 6".
std::string Range(const DiceKindInfo &kind) {
    return std::to_string(kind.MinResult()) + " to " + std::to_string(kind.MaxResult());
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

std::string Capitalised(std::string_view text) {
    std::string capital(text);
    if (!capital.empty() && capital[0] >= 'a' && capital[0] <= 'z') {
        capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    }
    return capital;
}

// Each kind's text, joined by between, or by last before the last one.
std::string Joined(const std::function<std::string(const DiceKindInfo &)> &item, std::string_view between,
                   std::string_view last) {
    std::string joined;
    for (std::size_t i = 0; i < DiceKinds.size(); ++i) {
        joined.append(i == 0 ? "" : i + 1 == DiceKinds.size() ? last : between).append(item(DiceKinds.at(i)));
    }
    return joined;
}

std::string Caption(const DiceKindInfo &kind) { return std::string(kind.Caption); }

// The first kind that sums several dice, for the examples that show one.
const DiceKindInfo &FirstSum() {
    const auto *sum = std::find_if(DiceKinds.begin(), DiceKinds.end(),
                                   [](const DiceKindInfo &kind) { return kind.DicePerResult > 1; });
    return sum != DiceKinds.end() ? *sum : DiceKinds.front();
}

// A line of the roller's output, for an ASCII text.
std::string RollLine(const DiceKindInfo &kind, std::string_view text) {
    textdice::RuntimeRandom source;
    const std::u16string line =
        textdice::RollRequest(std::u16string(text.begin(), text.end()), kind.Kind, source);
    return {line.begin(), line.end()}; // a roll line is ASCII
}

// The options as the completions offer them: "--help -h".
std::string OptionWords(bool requestsOnly, std::string_view between) {
    std::string words;
    for (const OptionInfo &option : CommandLineOptions) {
        if (requestsOnly && option.Role != OptionRole::Request) {
            continue;
        }
        for (const std::string_view name : {option.Name, option.Short}) {
            if (!name.empty()) {
                words.append(words.empty() ? "" : between).append(name);
            }
        }
    }
    return words;
}

std::string EncodingWords() {
    std::string words;
    for (const std::string_view name : textdice::OfferedEncodings) {
        words.append(words.empty() ? "" : " ").append(name);
    }
    return words;
}

// The roller's usage in scdoc, as --help prints it.
std::string RollerSynopsis() {
    std::string modifiers;
    std::string instead;
    std::string requests;
    for (const OptionInfo &option : CommandLineOptions) {
        std::string spelt = "*" + std::string(option.Name) + "*";
        switch (option.Role) {
        case OptionRole::Modifier:
            modifiers.append("[").append(spelt);
            if (!option.Argument.empty()) {
                modifiers.append(" _").append(option.Argument).append("_");
            }
            modifiers.append("] ");
            break;
        case OptionRole::InsteadOfKind:
            instead = spelt;
            break;
        case OptionRole::Request:
            if (!option.Short.empty()) {
                requests.append(requests.empty() ? "" : " | ").append("*").append(option.Short).append("*");
            }
            requests.append(requests.empty() ? "" : " | ").append(spelt);
            break;
        }
    }
    return "*textdice-roll* " + modifiers + "_KIND_ [_TEXT_...]\n\n*textdice-roll* " + modifiers + instead +
           " [_TEXT_...]\n\n*textdice-roll* " + requests;
}

// Text inside single quotes of a shell word.
std::string SingleQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string(R"('\'')") : std::string(1, c);
    }
    return quoted + "'";
}

// An _arguments description: brackets and colons escaped.
std::string ZshDescription(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// zsh's _arguments specifications, one a line: a request excludes everything
// else, the option in KIND's place excludes KIND, and an option with an
// argument offers the encodings.
std::string ZshOptions() {
    std::string lines;
    for (const OptionInfo &option : CommandLineOptions) {
        const std::string description = "[" + ZshDescription(option.Summary) + "]";
        std::string exclusion;
        if (option.Role == OptionRole::Request) {
            exclusion = "(- : *)";
        } else if (option.Role == OptionRole::InsteadOfKind) {
            exclusion = "(1)";
        }
        std::string argument;
        if (!option.Short.empty()) {
            argument = SingleQuoted(exclusion) + "{" + std::string(option.Short) + "," +
                       std::string(option.Name) + "}" + SingleQuoted(description);
        } else {
            std::string quoted = exclusion;
            quoted.append(option.Name);
            if (!option.Argument.empty()) {
                // The one option with an argument takes an encoding.
                quoted.append("=")
                    .append(description)
                    .append(
                        ":encoding:{_describe -t encodings encoding encodings -M \"m:{a-zA-Z}={A-Za-z}\"}");
            } else {
                quoted.append(description);
            }
            argument = SingleQuoted(quoted);
        }
        lines.append(argument).append(" \\\n");
    }
    return lines.substr(0, lines.size() - 1);
}

// fish's complete lines for the options.
std::string FishOptions() {
    std::string lines;
    for (const OptionInfo &option : CommandLineOptions) {
        lines.append("complete -c textdice-roll -n __textdice_roll_in_options");
        if (!option.Short.empty()) {
            lines.append(" -s ").append(option.Short.substr(1));
        }
        lines.append(" -l ").append(option.Name.substr(2));
        if (!option.Argument.empty()) {
            lines.append(" -x -a ").append(SingleQuoted(EncodingWords()));
        }
        lines.append(" -d ").append(SingleQuoted(Capitalised(option.Summary))).append("\n");
    }
    return lines.substr(0, lines.size() - 1);
}

using Values = std::map<std::string, std::string, std::less<>>;

Values KnownValues() {
    const DiceKindInfo &first = DiceKinds.front();
    const DiceKindInfo &sum = FirstSum();
    return {
        // Lists of the kinds.
        {"KINDS", Joined(Caption, ", ", " or ")},           // A, B or C
        {"KINDS_JA", Joined(Caption, "・", "・")},          // A・B・C
        {"KIND_WORDS", Joined(Caption, " ", " ")},          // A B C
        {"KIND_KEYWORDS", Joined(Caption, ";", ";") + ";"}, // A;B;C;
        {"KINDS_TS_UNION",
         Joined([](const DiceKindInfo &kind) { return "\"" + Caption(kind) + "\""; }, " | ", " | ")},
        {"KINDS_TS_TUPLE",
         Joined([](const DiceKindInfo &kind) { return "\"" + Caption(kind) + "\""; }, ", ", ", ")},
        {"KINDS_JSON",
         Joined([](const DiceKindInfo &kind) { return "\"" + Caption(kind) + "\""; }, ", ", ", ")},
        {"KINDS_SPOKEN",
         Joined([](const DiceKindInfo &kind) { return Caption(kind) + " (" + Spoken(kind) + ")"; }, ", ",
                " or ")},
        {"KIND_KEYWORD_ELEMENTS",
         Joined([](const DiceKindInfo &kind) { return "<keyword>" + Caption(kind) + "</keyword>"; }, "\n",
                "\n")},
        {"KIND_ITEMS_SCD", Joined(
                               [](const DiceKindInfo &kind) {
                                   return "*" + Caption(kind) + "*\n\t" + Spoken(kind) + ": results from " +
                                          Range(kind) + ".";
                               },
                               "\n\n", "\n\n")},
        {"KIND_ITEMS_ZSH", Joined(
                               [](const DiceKindInfo &kind) {
                                   return SingleQuoted(Caption(kind) + ":" + Spoken(kind) + ", " +
                                                       Range(kind));
                               },
                               "\n", "\n")},
        {"KIND_ITEMS_FISH", Joined(
                                [](const DiceKindInfo &kind) {
                                    return "complete -c textdice-roll -n __textdice_roll_wants_kind -a " +
                                           Caption(kind) + " -d " +
                                           SingleQuoted(Capitalised(Spoken(kind)) + " (" + Range(kind) + ")");
                                },
                                "\n", "\n")},
        // Single kinds, for examples.
        {"KIND_FIRST", Caption(first)},
        {"KIND_FIRST_LOWER", Lower(first.Caption)},
        {"KIND_FIRST_SPOKEN", Spoken(first)},
        {"KIND_FIRST_ROLL_abcde", RollLine(first, "abcde")},
        {"KIND_SUM", Caption(sum)},
        {"KIND_SUM_ROLL_DASHES", RollLine(sum, "-_-;;")},
        // The roller's options and encodings.
        {"OPTION_WORDS", OptionWords(false, " ")},
        {"REQUEST_WORDS", OptionWords(true, " ")},
        {"REQUEST_PATTERN", OptionWords(true, " | ")},
        {"ENCODING_WORDS", EncodingWords()},
        {"ROLLER_SYNOPSIS_SCD", RollerSynopsis()},
        {"OPTION_SPECS_ZSH", ZshOptions()},
        {"OPTION_LINES_FISH", FishOptions()},
    };
}

// The value's lines after the first take the indentation of the line that
// the placeholder stands on, when it stands there alone.
std::string Fill(std::string_view text, const Values &values) {
    std::string filled;
    std::istringstream lines{std::string(text)};
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        filled.append(first ? "" : "\n");
        first = false;
        const std::size_t start = line.find_first_not_of(" \t");
        const std::string indent = line.substr(0, std::min(start, line.size()));
        std::string out;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t open = line.find('@', at);
            const std::size_t close =
                open == std::string::npos ? std::string::npos : line.find('@', open + 1);
            if (close == std::string::npos) {
                out.append(line, at);
                break;
            }
            const auto value = values.find(std::string_view(line).substr(open + 1, close - open - 1));
            if (value == values.end()) {
                out.append(line, at, close - at); // the second @ may open the next placeholder
                at = close;
                continue;
            }
            out.append(line, at, open - at);
            for (const char c : value->second) {
                out += c;
                if (c == '\n') {
                    out += indent;
                }
            }
            at = close + 1;
        }
        filled.append(out);
    }
    if (text.ends_with('\n')) {
        filled += '\n';
    }
    return filled;
}

std::string ReadFile(const char *path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const char *path, std::string_view text) {
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file.flush()) {
        throw std::runtime_error(std::string("cannot write ") + path);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::cerr << "usage: textdice_surfaces TEMPLATE OUTPUT [NAME=VALUE...]\n";
        return 2;
    }
    try {
        Values values = KnownValues();
        const std::vector<std::string_view> given(argv + 3, argv + argc);
        for (const std::string_view pair : given) {
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos) {
                throw std::runtime_error("not NAME=VALUE: " + std::string(pair));
            }
            values.insert_or_assign(std::string(pair.substr(0, equals)),
                                    std::string(pair.substr(equals + 1)));
        }
        WriteFile(argv[2], Fill(ReadFile(argv[1]), values));
    } catch (const std::exception &error) {
        std::cerr << "textdice_surfaces: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
