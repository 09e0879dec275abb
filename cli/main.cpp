// textdice-roll: the window's roll engine for scripts and batches.
#include "cli/command_line.h"

#include <string>
#include <vector>

int main(int argc, char **argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return textdice::RunOnStandardStreams(arguments);
}
