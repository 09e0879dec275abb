// The textdice-roll command as a function of its arguments, given in UTF-8:
// what each system's entry point (main, Windows' wmain) runs.
#pragma once

namespace textdice {

// Parses the arguments, does the work and returns the exit status.
int RollCommand(int argc, char **argv);

} // namespace textdice
