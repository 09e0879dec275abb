// textdice-roll's command line: options first, as POSIX utilities take them,
// then KIND (unless --seed) and the texts.
#pragma once

#include "cli/byte_stream.h"
#include "cli/roller.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace textdice {

enum class OptionId : std::uint8_t { Encoding, Json, Seed, Help, Version };

// What an option does to the usage: a modifier goes in brackets before KIND,
// --seed takes KIND's place, and a request is answered alone.
enum class OptionRole : std::uint8_t { Modifier, InsteadOfKind, Request };

struct OptionInfo {
    OptionId Id;
    OptionRole Role;
    std::string_view Name;     // "--seed"
    std::string_view Short;    // "-h", or empty
    std::string_view Argument; // "NAME" for an option that takes one, or empty
    std::string_view Summary;  // for --help and the completions
};

// Every option, in the order that --help lists them: the parser, the usage,
// the help, the manual page's synopsis and the shell completions
// (textdice_surfaces) all read this table.
inline constexpr std::array<OptionInfo, 5> CommandLineOptions{{
    {OptionId::Encoding, OptionRole::Modifier, "--encoding", "", "NAME", "read standard input in NAME"},
    {OptionId::Json, OptionRole::Modifier, "--json", "", "",
     "print one JSON object for each text or line (JSON Lines)"},
    {OptionId::Seed, OptionRole::InsteadOfKind, "--seed", "", "",
     "print each text's seed (-495 to 495) instead of rolling"},
    {OptionId::Help, OptionRole::Request, "--help", "-h", "", "print this help and exit"},
    {OptionId::Version, OptionRole::Request, "--version", "-V", "", "print the version and exit"},
}};

// The kinds as the help texts name them, in the order of the engine's table,
// the last after "or".
std::string KindNames();

// Runs textdice-roll with the user's arguments (UTF-8, without the program's
// name) on the given standard streams; returns the exit status. order: out
// and err share one file (AfterItsAnswer), or not.
int RunCommandLine(std::span<const std::string> arguments, ByteInput &in, ByteOutput &out, ByteOutput &err,
                   MessageOrder order = MessageOrder::Batched);

// The program's entry on every system: RunCommandLine on file descriptors 0,
// 1 and 2.
int RunOnStandardStreams(std::span<const std::string> arguments);

} // namespace textdice
