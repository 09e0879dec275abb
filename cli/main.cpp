// textdice-roll: the window's roll engine for scripts and batches.
#include "cli/command.h"
#include "cli/roller.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int ErrorStatus = 2; // a usage error, bad input, or a failure

constexpr const char *Usage = "usage: textdice-roll KIND [TEXT...]\n"
                              "       textdice-roll --seed [TEXT...]\n";

int UsageError(const std::string &message) {
    std::cerr << "textdice-roll: " << message << '\n' << Usage;
    return ErrorStatus;
}

int Run(int argc, char **argv) {
    CLI::App app{std::string(Usage) +
                     "\nRolls twenty dice results from each TEXT, or from each line of standard input\n"
                     "when there is none. KIND is 1D6, 2D6 or 1D10. The same text always gives the\n"
                     "same line. Exit status: 0 all rolled, 1 a text was too short, 2 bad input.",
                 "textdice-roll"};
    bool printSeed = false;
    std::vector<std::string> words;
    app.add_flag("--seed", printSeed, "print each text's seed instead of rolling");
    app.add_option("words", words, "KIND, then the texts (none: read standard input)");
    app.set_version_flag("--version", "textdice-roll " TEXTDICE_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        return UsageError(e.what());
    }

    std::optional<textdice::DiceKind> kind;
    auto texts = std::span<const std::string>(words);
    if (!printSeed) {
        if (texts.empty()) {
            return UsageError("missing KIND");
        }
        kind = textdice::DiceKindFromName(texts.front());
        if (!kind) {
            return UsageError("unknown kind '" + texts.front() + "' (use 1D6, 2D6 or 1D10)");
        }
        texts = texts.subspan(1);
    }

    std::ios::sync_with_stdio(false);
    textdice::Roller roller(kind);
    if (texts.empty()) {
        return roller.RunBatch(std::cin, std::cout, std::cerr);
    }
    return roller.RunTexts(texts, std::cout, std::cerr);
}

} // namespace

int textdice::RollCommand(int argc, char **argv) {
    // Nothing below is expected to throw; if something does (out of memory),
    // say so and fail rather than abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception &error) {
        std::cerr << "textdice-roll: " << error.what() << '\n';
        return ErrorStatus;
    }
}

#ifndef _WIN32 // Windows enters through wmain (main_win32.cpp), with UTF-16 arguments
int main(int argc, char **argv) { return textdice::RollCommand(argc, argv); }
#endif
