// textdice-roll's command line: options first, as POSIX utilities take them,
// then KIND (unless --seed) and the texts.
#pragma once

#include "cli/byte_stream.h"
#include "cli/roller.h"

#include <span>
#include <string>

namespace textdice {

// Runs textdice-roll with the user's arguments (UTF-8, without the program's
// name) on the given standard streams; returns the exit status. order: out
// and err share one file (AfterItsAnswer), or not.
int RunCommandLine(std::span<const std::string> arguments, ByteInput &in, ByteOutput &out, ByteOutput &err,
                   MessageOrder order = MessageOrder::Batched);

// The program's entry on every system: RunCommandLine on file descriptors 0,
// 1 and 2.
int RunOnStandardStreams(std::span<const std::string> arguments);

} // namespace textdice
