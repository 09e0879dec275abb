// textdice-roll: the window's roll engine for scripts and batches.
#include "cli/byte_stream.h"
#include "cli/command_line.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        textdice::FileInput in(0);
        textdice::FileOutput out(1);
        textdice::FileOutput err(2);
        return textdice::RunCommandLine(arguments, in, out, err);
    } catch (const std::bad_alloc &) {
        // Memory does not grow with the input: only a machine that is out of
        // it altogether gets here.
        textdice::FileOutput(2).Write("textdice-roll: out of memory\n");
        return 2;
    }
}
